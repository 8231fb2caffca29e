/*
 * Builds, joins, cuts, compares and runs listener chains. A chain is not altered once wrapped, so
 * copies share one vector and each real change fills a new one. Every callable carries a plain
 * function pointer that knows how to read its stored bytes back.
 */
#include "core/message/msg_deletege.h"

#include <algorithm>

namespace Quorvel::Message {

MsgDeletege::MsgDeletege(Function function) {
  if (!function) return;
  Callable c;
  static_assert(sizeof(Function) <= sizeof(c.method));
  // Bytes past the pointer stay zero, so SameAs can compare the whole array.
  std::memcpy(c.method, &function, sizeof function);
  c.call = [](const Callable& self, const Msg& msg) {
    Function f;
    std::memcpy(&f, self.method, sizeof f);
    f(msg);
  };
  *this = MsgDeletege(std::move(c));
}

std::shared_ptr<MsgDeletege::Chain> MsgDeletege::NewChain() {
  // The vector object and its reference counts share one pool allocation; its elements come
  // through the vector's own pool allocator.
  return std::allocate_shared<Chain>(Coroutine::PoolAllocator<Chain>());
}

MsgDeletege::MsgDeletege(Callable callable) {
  std::shared_ptr<Chain> chain = NewChain();
  chain->push_back(std::move(callable));
  chain_ = std::move(chain);
}

MsgDeletege operator+(const MsgDeletege& a, const MsgDeletege& b) {
  if (b.IsEmpty()) return a;
  if (a.IsEmpty()) return b;
  auto joined = MsgDeletege::NewChain();
  joined->reserve(a.Count() + b.Count());
  joined->insert(joined->end(), a.chain_->begin(), a.chain_->end());
  joined->insert(joined->end(), b.chain_->begin(), b.chain_->end());
  return MsgDeletege(std::shared_ptr<const MsgDeletege::Chain>(std::move(joined)));
}

MsgDeletege operator-(const MsgDeletege& a, const MsgDeletege& b) {
  if (a.IsEmpty() || b.IsEmpty() || b.Count() > a.Count()) return a;
  const MsgDeletege::Chain& from = *a.chain_;
  const MsgDeletege::Chain& run = *b.chain_;
  const auto same = [](const MsgDeletege::Callable& x, const MsgDeletege::Callable& y) {
    return x.SameAs(y);
  };
  // Finds the last contiguous run: [A, B, A] minus [A] matches at index 2 and leaves [A, B], while
  // minus [A, A] matches nothing.
  const auto found = std::find_end(from.begin(), from.end(), run.begin(), run.end(), same);
  if (found == from.end()) return a;
  // A complete match returns the null chain, keeping chain_ null or non-empty.
  if (from.size() == run.size()) return MsgDeletege();
  auto rest = MsgDeletege::NewChain();
  rest->reserve(from.size() - run.size());
  rest->insert(rest->end(), from.begin(), found);
  rest->insert(rest->end(), found + static_cast<std::ptrdiff_t>(run.size()), from.end());
  return MsgDeletege(std::shared_ptr<const MsgDeletege::Chain>(std::move(rest)));
}

bool operator==(const MsgDeletege& a, const MsgDeletege& b) {
  if (a.Count() != b.Count()) return false;
  // Both are empty here, and a null chain_ must not be dereferenced below.
  if (a.IsEmpty()) return true;
  return std::equal(a.chain_->begin(), a.chain_->end(), b.chain_->begin(),
                    [](const auto& x, const auto& y) { return x.SameAs(y); });
}

void MsgDeletege::operator()(const Msg& msg) const {
  if (!chain_) return;
  // Hold the chain for the whole call: a listener may replace the stored one meanwhile.
  const std::shared_ptr<const Chain> chain = chain_;
  for (const Callable& c : *chain) c.call(c, msg);
}

}  // namespace Quorvel::Message
