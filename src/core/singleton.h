#pragma once
// Singleton<T>: the one instance of a plain manager, made on first access and kept for the
// rest of the process.
//
//     class MessageManager : public Singleton<MessageManager> {
//       friend class Singleton<MessageManager>;
//       MessageManager();  // private, no parameters: the only constructor
//     };
//
// Every access takes T's own lock, also once the instance exists, so creation stays safe if
// another thread ever asks. A T without a private (or protected) parameterless constructor
// that the base can reach is refused at compile time.

#include <memory>
#include <mutex>
#include <type_traits>

namespace Quorvel::Manager {

template <class T>
class Singleton {
 public:
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

  static T& Instance() {
    static_assert(kHasNonPublicDefaultConstructor, "No NonPublic constructor without 0 parameter");
    std::lock_guard<std::mutex> lock(locker);
    if (!_instance) _instance.reset(new T());
    return *_instance;
  }

  // True when T declares a parameterless constructor that is not public and that this base can
  // reach (T befriends Singleton<T>). Exposed so tests can check the rule on sample types.
  static constexpr bool kHasNonPublicDefaultConstructor =
      !std::is_default_constructible_v<T> && requires {
    ::new T();
  };

 protected:
  Singleton() = default;
  ~Singleton() = default;

 private:
  inline static std::unique_ptr<T> _instance;
  inline static std::mutex locker;
};

}  // namespace Quorvel::Manager
