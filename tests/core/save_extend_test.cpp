/*
 * Checks typed saving and reading on top of a shared key-value store kept in a file. The number
 * passed to Get names the kind of entry, 1 for int, 2 for text and 3 for float, and has to agree
 * with the template type. The fixture opens the store before each test, and reopening it midway
 * shows that values come from the file and not from memory. Get throws on a wrong type, while Save
 * only logs one.
 */
#include "core/save_extend.h"

#include <gtest/gtest.h>

#include "flow/config.h"
#include "support/test_engine.h"

namespace Quorvel::Util::Tools {
namespace {

using Data::Config;
using Platform::KeyValueStore;

class SaveExtendTest : public ::testing::Test {
 protected:
  void SetUp() override { Reopen(); }
  // The store is closed while its folder still exists, because dir is destroyed only after
  // TearDown.
  void TearDown() override { KeyValueStore::CloseShared(); }
  // A restart of the game: the store is closed and opened again from its file.
  void Reopen() { KeyValueStore::OpenShared(dir.path() / KeyValueStore::kFileName); }
  Testing::TempDir dir;
};

TEST_F(SaveExtendTest, IntegersReadOneWhenMissingAndSurviveARestart) {
  EXPECT_EQ(SaveExtend::Get<int>(std::string(Config::QRVLevel), 1), 1);
  // A saved 0 must read as 0 and not as the 1 that a missing integer gives.
  SaveExtend::Save<int>(0, "zero");
  EXPECT_EQ(SaveExtend::Get<int>("zero", 1), 0);
  SaveExtend::Save<int>(7, Config::QRVLevel);
  EXPECT_EQ(SaveExtend::Get<int>(Config::QRVLevel, 1), 7);
  Reopen();
  EXPECT_EQ(SaveExtend::Get<int>(Config::QRVLevel, 1), 7);
  SaveExtend::DeleteKey(Config::QRVLevel);
  EXPECT_EQ(SaveExtend::Get<int>(Config::QRVLevel, 1), 1);
}

TEST_F(SaveExtendTest, TextAndFloatRoundTripWithTheirDefaults) {
  EXPECT_EQ(SaveExtend::Get<std::string>("t", 2), "");
  // Exact comparison works here and below, as 0 and 1.25 have exact binary forms.
  EXPECT_EQ(SaveExtend::Get<float>("f", 3), 0.0f);
  SaveExtend::Save<std::string>("hello", "t");
  SaveExtend::Save<float>(1.25f, "f");
  Reopen();
  EXPECT_EQ(SaveExtend::Get<std::string>("t", 2), "hello");
  EXPECT_EQ(SaveExtend::Get<float>("f", 3), 1.25f);
  SaveExtend::DeleteAll();
  EXPECT_EQ(SaveExtend::Get<std::string>("t", 2), "");
}

TEST_F(SaveExtendTest, EveryFormOfTextIsSavedAsATextEntry) {
  Platform::Log::Capture log;
  char buffer[] = "buffer";
  const char* pointer = "pointer";
  // No template argument is given in these calls, so the type is deduced from each form of text.
  SaveExtend::Save("literal", "a");
  SaveExtend::Save(pointer, "b");
  SaveExtend::Save(buffer, "c");
  SaveExtend::Save(std::string_view("view"), "d");
  SaveExtend::Save(std::string(), "e");  // empty text is written as such
  // An unsupported type is logged rather than thrown, so an empty log is what shows that every
  // form was accepted.
  EXPECT_EQ(log.lines().size(), 0u);
  Reopen();
  const std::pair<const char*, const char*> stored[] = {
      {"a", "literal"}, {"b", "pointer"}, {"c", "buffer"}, {"d", "view"}, {"e", ""}};
  for (const auto& [key, text] : stored) {
    // A missing text also reads as "", so only HasKey tells the saved empty entry "e" from one
    // that was never written.
    EXPECT_TRUE(KeyValueStore::Shared().HasKey(key)) << key;
    EXPECT_EQ(SaveExtend::Get<std::string>(key, 2), text) << key;
  }
}

TEST_F(SaveExtendTest, AMismatchedTypeOrKindFails) {
  SaveExtend::Save<int>(3, "n");
  EXPECT_THROW(SaveExtend::Get<int>("n", 2), InvalidCastError);
  EXPECT_THROW(SaveExtend::Get<float>("n", 1), InvalidCastError);
  try {
    SaveExtend::Get<int>("n", 4);
    FAIL() << "type 4 was accepted";
  } catch (const std::exception& e) {
    // Kind 4 fails with exactly this text, the same words that Save logs.
    EXPECT_STREQ(e.what(), "type not right");
  }
  EXPECT_THROW(SaveExtend::Get<int>("n", 0), std::invalid_argument);
}

TEST_F(SaveExtendTest, SavingAnotherTypeLogsAndLeavesTheStoreAlone) {
  SaveExtend::Save<int>(5, "k");
  Platform::Log::Capture log;
  SaveExtend::Save<double>(2.5, "k");
  SaveExtend::Save<bool>(true, "other");
  // One error is for double and one for bool. The earlier 5 under "k" survives, and "other" never
  // gets an entry.
  EXPECT_EQ(log.Count(Platform::Log::Level::Error, "type not right"), 2u);
  Reopen();
  EXPECT_EQ(SaveExtend::Get<int>("k", 1), 5);
  EXPECT_FALSE(KeyValueStore::Shared().HasKey("other"));
}

}  // namespace
}  // namespace Quorvel::Util::Tools
