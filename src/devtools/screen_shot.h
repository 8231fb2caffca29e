#pragma once
// ScreenShot: a developer's scene component, live only with the engine's developer tools
// (--dev). P freezes the game (time scale 0) and saves a PNG of the screen, written at the end
// of the frame, into a folder per screen size; O unfreezes it. Nothing in the game refers to
// it; it works on any scene object.
//
// The folder: the data path (the asset folder) with every "/Assets" replaced by
// "/Quorvel_Screenshot/<W>x<H>". Our asset folder is normally not called "Assets"; then the
// shots go beside the user's data folder, to <data folder>/Screenshots/<W>x<H>, so they never
// land outside the user's data directory. The file: "<W>x<H>_<uuid v4>.png".
//
// The success line is logged once the file is there (the renderer writes it at the end of
// the frame and logs its own failures as errors), so it comes in the next frame's update. A
// headless run draws no pixels: there a press logs an error and touches no folder.
//
// While it is frozen, a window shows "Frozen for a screenshot — O resumes" over the presented
// frame; the shot is read from the game's own frame before that, so the note is never in it.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/scene/component_registry.h"

class ScreenShot final : public Quorvel::Platform::Component {
  QUORVEL_COMPONENT(ScreenShot)

 public:
  static constexpr std::string_view kProductName = "Quorvel";

  // "<width>x<height>".
  static std::string SizeText(int width, int height);
  // The folder for a data path and size text, by the rule above; `dataDir` is the user's data
  // folder used when the data path holds no "/Assets".
  static std::string Folder(const std::string& dataPath, const std::string& sizeText,
                            const std::filesystem::path& dataDir);
  // "<size>_<uuid>.png".
  static std::string FileName(const std::string& sizeText);
  bool frozen() const { return frozen_; }
  // Frames the frozen note was drawn over (windows only).
  int notesDrawn() const { return notesDrawn_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnUpdate() override;

 private:
  struct Shot {
    std::filesystem::path file;
    std::string fileName, folder;
    int ordinal;  // of this shot in its folder
  };

  void Capture();
  // Logs the shots asked for last frame that were written.
  void ReportWritten();
  void DrawNote();

  std::vector<Shot> asked_;
  bool frozen_ = false;
  int notePanel_ = 0;  // the developer UI's panel; 0: none
  int notesDrawn_ = 0;
};
