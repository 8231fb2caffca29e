/*
 * Starts a command with both output streams joined in one pipe, reads the pipe until it closes,
 * then collects the child's status into a ProgramRun. ErrorLines then picks the lines marked
 * [error] out of that output.
 */
#pragma once
// The built program run to its end as a subprocess, its output (stdout and stderr together)
// collected.

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quorvel::Testing {

struct ProgramRun {
  bool exited = false;  // false: ended by a signal
  // The exit code, or the negated signal number when a signal ended the program, such as -11 for a
  // segmentation fault on Linux.
  int code = -1;
  std::string output;  // stdout and stderr together
};

inline ProgramRun RunProgram(const std::vector<std::string>& args) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // While the parent holds a write end, read never reports the end of the output and the loop
  // below would hang.
  close(pipeEnds[1]);
  ProgramRun run;
  std::array<char, 4096> buffer;
  // Read before waiting: a child that fills the pipe blocks until someone empties it.
  for (ssize_t n; (n = read(pipeEnds[0], buffer.data(), buffer.size())) > 0;)
    run.output.append(buffer.data(), static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.exited = WIFEXITED(status);
  run.code = run.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
  return run;
}

inline std::vector<std::string> ErrorLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.find("[error]") != std::string::npos) lines.push_back(line);
  return lines;
}

}  // namespace Quorvel::Testing
