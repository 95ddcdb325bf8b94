// The reader of outside JSON and its typed reads: a deep or broken text is
// a text that does not parse, and no number, type or shape makes a read
// throw; each gives its value or nothing.

#include "engine/core/JsonRead.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wraps inner in depth pairs of brackets, so nested(2) gives [[1]] and depth counts the arrays,
// not the value inside them.
std::string nested(int depth, const std::string& inner = "1") {
    return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}

// A failed parse is recorded without stopping the test, and the caller still gets whatever v then
// holds.
Json::Value parsed(const std::string& text) {
    Json::Value v;
    std::string error;
    EXPECT_TRUE(engine::readOutsideJson(text, v, error)) << text << ": " << error;
    return v;
}

} // namespace

TEST(OutsideJson, DeepOrBrokenTextsDoNotParseAndSayWhy) {
    struct Case {
        std::string text;
        bool parses;
    };
    // The depth limit is inclusive: the limit itself parses, one more does not. Brackets inside a
    // string add no depth, even after an escaped quote, which must not end the string. The frame
    // around the x's takes 9 bytes, so the two long texts are 1 byte under the size limit and 9
    // bytes over it.
    const Case cases[] = {
        {nested(engine::kMaxOutsideJsonDepth), true},
        {nested(engine::kMaxOutsideJsonDepth + 1), false},
        {nested(1001), false},
        {nested(100000), false},
        {std::string(5000, '{'), false},
        {"{\"a\": \"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"}", true},
        {"{\"a\": \"\\\"" + std::string(100, '[') + "\"}", true},
        {"", false},
        {"{\"a\":", false},
        {"\xff\xfe", false},
        {"{\"iwso\": true}", true},
        {"{\"a\": \"" + std::string(engine::kMaxOutsideJsonBytes - 10, 'x') + "\"}", true},
        {"{\"a\": \"" + std::string(engine::kMaxOutsideJsonBytes, 'x') + "\"}", false},
    };
    for (const Case& c : cases) {
        // Starts as 5 because a default value is already null: the null check below then proves
        // that a failed read clears what was there.
        Json::Value v(5);
        std::string error;
        EXPECT_EQ(engine::readOutsideJson(c.text, v, error), c.parses) << c.text.substr(0, 40);
        if (!c.parses) {
            EXPECT_TRUE(v.isNull());
            EXPECT_FALSE(error.empty());
        }
    }
    Json::Value v;
    std::string error;
    // The loop takes any non-empty error; here the text must name the nesting as the reason.
    EXPECT_FALSE(engine::readOutsideJson(nested(1001), v, error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

TEST(OutsideJson, TypedReadsGiveTheValueOrNothingAndNeverThrow) {
    // The numbers sit around the type limits: big is 2^64 - 1, too large even for int64, while ten
    // (10000000000) fits int64 but not int.
    const Json::Value doc = parsed(R"({"int": 40, "real40": 40.0, "half": 2.5, "big": 18446744073709551615,
        "int64max": 9223372036854775807, "ten": 1e10, "tiny": -1e300, "huge": 1e300, "neg": -5, "text": "40",
        "flag": true, "null": null, "array": [1], "object": {"a": 1}, "min": -2147483648})");
    EXPECT_EQ(engine::jsonInt(doc, "int"), 40);
    // A real with no fraction counts as an integer, so 40.0 reads as 40 while 2.5 gives nothing.
    EXPECT_EQ(engine::jsonInt(doc, "real40"), 40);
    EXPECT_EQ(engine::jsonInt(doc, "min"), INT32_MIN);
    EXPECT_EQ(engine::jsonInt64(doc, "ten"), 10000000000LL);
    EXPECT_EQ(engine::jsonInt64(doc, "int64max"), INT64_MAX);
    for (const char* key : {"half", "big", "ten", "tiny", "huge", "text", "flag", "null", "array", "object", "none"})
        EXPECT_FALSE(engine::jsonInt(doc, key)) << key;
    for (const char* key : {"half", "big", "tiny", "huge", "text", "flag", "array", "object", "none"})
        EXPECT_FALSE(engine::jsonInt64(doc, key)) << key;
    // Ranges.
    EXPECT_FALSE(engine::jsonInt(doc, "neg", 0));
    EXPECT_FALSE(engine::jsonInt(doc, "int", 1, 39));
    // Both bounds are inclusive, and a value outside them gives nothing instead of being clamped.
    EXPECT_EQ(engine::jsonInt(doc, "int", 40, 40), 40);
    EXPECT_FALSE(engine::jsonInt64(doc, "ten", int64_t{0}, int64_t{86400}));
    // Texts and flags take only their own type.
    EXPECT_EQ(engine::jsonText(doc, "text"), "40");
    // The number 40 is not turned into the text "40".
    EXPECT_FALSE(engine::jsonText(doc, "int"));
    EXPECT_EQ(engine::jsonFlag(doc, "flag"), true);
    EXPECT_FALSE(engine::jsonFlag(doc, "int"));
    EXPECT_FALSE(engine::jsonFlag(doc, "text"));
    // Members of what is not an object are missing, never a throw.
    for (const Json::Value& notObject : {doc["array"], doc["int"], doc["text"], Json::Value()}) {
        EXPECT_TRUE(engine::jsonMember(notObject, "a").isNull());
        EXPECT_FALSE(engine::jsonInt(notObject, "a"));
        EXPECT_FALSE(engine::jsonText(notObject, "a"));
    }
}
