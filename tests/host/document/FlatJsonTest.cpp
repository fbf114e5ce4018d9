// The flat JSON tree of the document reader's fast road: what it refuses (so that the reference reader
// gives the message), and that its values answer as nlohmann's do.
#include "document/FlatJson.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

using hostjson::FlatJson;

TEST(FlatJsonTest, RefusesWhatTheReferenceReaderMustJudge) {
  // Table: texts the fast road must not take (the reference reader then refuses them with its own
  // message, or reads what simdjson cannot, such as an integer beyond 64 bits).
  const std::string cases[] = {
      "{\"a\": 1, \"a\": 2}",
      "{\"x\": [{\"k\": 1, \"j\": 2, \"k\": 3}]}",
      // A repeated key among many, found by sorting.
      "{\"a0\":0,\"a1\":1,\"a2\":2,\"a3\":3,\"a4\":4,\"a5\":5,\"a6\":6,\"a7\":7,\"a8\":8,\"a9\":9,"
      "\"b0\":0,\"b1\":1,\"b2\":2,\"b3\":3,\"b4\":4,\"b5\":5,\"b6\":6,\"a3\":7}",
      "[1e400]",
      "[123456789012345678901234567890]",
      "[-9223372036854775809]",
      "[\"\\ud800\"]",
      "\xEF\xBB\xBF[1]",
      std::string("[1]\0", 4),
      "[1] x",
      "[\"\xff\"]",
      "{",
      "",
  };
  for (const std::string& text : cases) {
    FlatJson tree;
    EXPECT_FALSE(tree.Parse(text)) << text;
  }
}

TEST(FlatJsonTest, ValuesAnswerAsTheReferenceValuesDo) {
  // Every scalar of the text is typed, converted and dumped as nlohmann's reader has it; members
  // keep the order of the text and are found by key; containers index directly.
  const std::string text =
      R"({"n": null, "t": true, "f": false, "neg": -5, "zero": 0, "big": 18446744073709551615,
          "d": 1.5, "e": 1e2, "tiny": 1e-400, "s": "a\u0000b\"", "arr": [1, [2, {"k": "v"}], {}],
          "obj": {"inner": [true]}})";
  FlatJson tree;
  ASSERT_TRUE(tree.Parse(text));
  const nlohmann::json reference = nlohmann::json::parse(text);
  const FlatJson::Value& root = tree.Root();
  ASSERT_TRUE(root.is_object());
  EXPECT_EQ(root.size(), reference.size());
  std::vector<std::string> keys;
  for (const auto& [key, value] : root.items()) {
    keys.push_back(std::string(key));
    const nlohmann::json& r = reference[std::string(key)];
    SCOPED_TRACE(std::string(key));
    EXPECT_EQ(value.is_null(), r.is_null());
    EXPECT_EQ(value.is_boolean(), r.is_boolean());
    EXPECT_EQ(value.is_number(), r.is_number());
    EXPECT_EQ(value.is_number_integer(), r.is_number_integer());
    EXPECT_EQ(value.is_number_unsigned(), r.is_number_unsigned());
    EXPECT_EQ(value.is_string(), r.is_string());
    EXPECT_EQ(value.is_array(), r.is_array());
    EXPECT_EQ(value.is_object(), r.is_object());
    if (r.is_number()) {
      EXPECT_EQ(value.get<double>(), r.get<double>());
      EXPECT_EQ(value.dump(), r.dump());
    }
    if (r.is_number_integer()) {
      EXPECT_EQ(value.get<int64_t>(), r.get<int64_t>());
      EXPECT_EQ(value.get<uint64_t>(), r.get<uint64_t>());
    }
    if (r.is_boolean()) {
      EXPECT_EQ(value.get<bool>(), r.get<bool>());
      EXPECT_EQ(value.dump(), r.dump());
    }
    if (r.is_string()) {
      EXPECT_EQ(value.get<std::string>(), r.get<std::string>());
      EXPECT_EQ(value.dump(), r.dump());
      EXPECT_TRUE(value == r.get<std::string>());
    }
    if (r.is_null()) {
      EXPECT_EQ(value.dump(), "null");
    }
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"n", "t", "f", "neg", "zero", "big", "d", "e", "tiny", "s", "arr", "obj"}));
  const FlatJson::Value& arr = root["arr"];
  ASSERT_EQ(arr.size(), 3u);
  EXPECT_EQ(arr[0].get<int64_t>(), 1);
  EXPECT_EQ(arr[1][1]["k"].get<std::string>(), "v");
  EXPECT_TRUE(arr[2].is_object() && arr[2].empty());
  EXPECT_EQ(root.find("missing"), root.end());
  EXPECT_FALSE(root.contains("inner"));
  EXPECT_TRUE(root["obj"].contains("inner"));
  EXPECT_EQ(arr.find("k"), nullptr);
  EXPECT_EQ(arr[0].size(), 0u);
}

}  // namespace
