#pragma once
// SaveExtend: the game's typed front to the key-value store.
//
// Save<T> picks the entry kind by T (32-bit integer, text, float); any other T writes nothing
// and logs "type not right". Get<T> reads the kind named by `type` (1 integer, missing reads
// 1; 2 text, missing reads empty; 3 float, missing reads 0), fails with "type not right" for
// any other `type`, and with InvalidCastError when T is not exactly the kind read.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/invalid_cast.h"
#include "platform/log/log.h"
#include "platform/store/key_value_store.h"

namespace Quorvel::Util::Tools {

class SaveExtend {
 public:
  SaveExtend() = delete;

  template <class T>
  static void Save(const T& data, std::string_view key) {
    Platform::KeyValueStore& store = Platform::KeyValueStore::Shared();
    // A text literal arrives as an array of characters; it is text all the same.
    using Text = std::decay_t<T>;
    if constexpr (std::is_same_v<T, std::int32_t>) {
      store.SetInt(key, data);
    } else if constexpr (std::is_same_v<Text, std::string> ||
                         std::is_same_v<Text, std::string_view> ||
                         std::is_same_v<Text, const char*> || std::is_same_v<Text, char*>) {
      store.SetString(key, data);
    } else if constexpr (std::is_same_v<T, float>) {
      store.SetFloat(key, data);
    } else {
      Platform::Log::Error("type not right");
    }
  }

  template <class T>
  static T Get(std::string_view key, int type) {
    Platform::KeyValueStore& store = Platform::KeyValueStore::Shared();
    if (type == 3) return As<T>(store.GetFloat(key, 0.0f), key);
    if (type == 2) return As<T>(store.GetString(key, ""), key);
    if (type == 1) return As<T>(store.GetInt(key, 1), key);
    throw std::invalid_argument("type not right");
  }

  static void DeleteKey(std::string_view key) { Platform::KeyValueStore::Shared().DeleteKey(key); }
  static void DeleteAll() { Platform::KeyValueStore::Shared().DeleteAll(); }

 private:
  template <class T, class V>
  static T As(V&& value, std::string_view key) {
    if constexpr (std::is_same_v<T, std::remove_cvref_t<V>>) {
      return std::forward<V>(value);
    } else {
      throw InvalidCastError("SaveExtend::Get: the value under '" + std::string(key) + "' is " +
                             TypeName(typeid(std::remove_cvref_t<V>)) + ", asked for as " +
                             TypeName(typeid(T)));
    }
  }
};

}  // namespace Quorvel::Util::Tools
