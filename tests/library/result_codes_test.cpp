// Messages of the result codes, through the two exports that hosts use.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "quill.h"

namespace {

// Writes the message of code into a 512-byte buffer and checks that the returned length equals the
// bytes before the NUL. The exports return the full length whatever the buffer size, so a message
// of 512 bytes or more would fail here.
std::string message(intptr_t code) {
    char buffer[512];
    intptr_t length = Quill_get_message(code, buffer, sizeof buffer);
    EXPECT_EQ(length, static_cast<intptr_t>(std::strlen(buffer))) << code;
    return buffer;
}

// Same length check for the inner message, which uses the same (code, buffer, size) shape.
std::string inner_message(intptr_t code) {
    char buffer[512];
    intptr_t length = Quill_get_inner_message(code, buffer, sizeof buffer);
    EXPECT_EQ(length, static_cast<intptr_t>(std::strlen(buffer))) << code;
    return buffer;
}

// Checks only the byte shape of UTF-8. The lead byte's high bits give the sequence length
// (0xxxxxxx one, 110xxxxx two, 1110xxxx three, 11110xxx four), and each following byte must be
// 10xxxxxx.
bool is_utf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        // Any other lead byte, such as a stray 10xxxxxx byte or 0xF8 and above, gives length 0 and
        // fails the text.
        size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        // A sequence cut short by the end of the text also fails, which is how a copy that splits
        // a character is caught.
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// The codes expected to have messages: -1 to -32 (32 codes), -100 to -132 (33), -200 to -212 (13)
// and -900, 79 in all.
std::vector<intptr_t> defined_codes() {
    std::vector<intptr_t> codes;
    for (intptr_t code = -1; code >= -32; --code) codes.push_back(code);
    for (intptr_t code = -100; code >= -132; --code) codes.push_back(code);
    for (intptr_t code = -200; code >= -212; --code) codes.push_back(code);
    codes.push_back(-900);
    return codes;
}

TEST(ResultCodes, EveryDefinedCodeHasItsOwnMessageAndNoOtherCodeHasOne) {
    std::vector<intptr_t> codes = defined_codes();
    // Checks the list itself first, so a miscounted range fails here and not as a puzzling message
    // mismatch.
    ASSERT_EQ(codes.size(), 79u);
    std::set<std::string> texts;
    for (intptr_t code : codes) {
        std::string text = message(code);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_TRUE(is_utf8(text)) << code;
        texts.insert(text);
    }
    // The messages are distinct exactly when the set holds one text per code.
    EXPECT_EQ(texts.size(), codes.size()) << "two codes share a message";

    std::set<intptr_t> defined(codes.begin(), codes.end());
    // Every code from -1100 to 100 outside the list must measure 0. A null buffer with size 0 only
    // measures, as NoBufferOnlyMeasures shows.
    for (intptr_t code = -1100; code <= 100; ++code) {
        if (defined.count(code) == 0) {
            EXPECT_EQ(Quill_get_message(code, nullptr, 0), 0) << code;
        }
    }
    // The extreme intptr_t values must fall outside every range and give an empty message.
    EXPECT_EQ(message(INTPTR_MIN), "");
    EXPECT_EQ(message(INTPTR_MAX), "");
}

TEST(ResultCodes, MessagesOfTheEdges) {
    struct Case {
        intptr_t code;
        const char* text;
    };
    const Case cases[] = {
        {-1, "構文エラー"},
        {-18, "B 、O 、D 、H (b 、o 、d 、h) 以外の基数指定文字が使用されています"},
        {-32, "代入式としての記述に誤りがあります"},
        {-100, "内部処理用のメモリ確保に失敗しました"},
        {-131, "read ステートメントが読み込めるデータが足りません。skip ステートメントでデータ範囲を超える移動を行った場合も、このエラーになります。"},
        {-132, "指定ラベル以降に data ステートメントが無いか、指定したラベル自体がありません"},
        {-200, "if の条件式で Quill のエラーが発生しました"},
        {-212, "skip で Quill のエラーが発生しました。"},
        {-900, "アプリケーション、またはユーザから中断命令が出されました"},
    };
    // Checks the first and last code of each range word for word, so a table shifted by one entry
    // puts a neighbour's text in these slots.
    for (const Case& c : cases) EXPECT_EQ(message(c.code), c.text) << c.code;

    // The codes just outside each range, plus 0 and positive codes, have empty messages.
    for (intptr_t code : {0, 1, -33, -99, -133, -199, -213, -901, -2005, -3000})
        EXPECT_EQ(message(code), "") << code;
}

TEST(ResultCodes, InnerMessagesOnlyForExpressionCodes) {
    // Inner messages exist only for -1 to -32 and equal the plain messages there. The other ranges
    // give an empty inner message although they have a plain one, as the check of -100 confirms.
    for (intptr_t code = -1; code >= -32; --code) EXPECT_EQ(inner_message(code), message(code)) << code;
    for (intptr_t code : {0, 1, -33, -100, -101, -200, -207, -212, -900})
        EXPECT_EQ(inner_message(code), "") << code;
    EXPECT_FALSE(message(-100).empty());
}

// Fills a guarded buffer of `size` bytes and returns what was written.
struct Copy {
    intptr_t length;
    std::string text;
    bool guard_intact;
};

// Fills 256 bytes with '#' and hands the lookup a window starting 8 bytes in. It then checks for
// no NUL among the 8 bytes before the window and a '#' on every byte from 8+size on. size must
// stay at most 248 so the window fits. The text is read only for a positive size, since only then
// is a NUL promised.
Copy copy_into(intptr_t (QUILL_CALL* lookup)(intptr_t, char*, intptr_t), intptr_t code, intptr_t size) {
    char storage[256];
    std::memset(storage, '#', sizeof storage);
    char* buffer = storage + 8;  // guard bytes before and after
    intptr_t length = lookup(code, buffer, size);
    bool intact = std::memchr(storage, 0, 8) == nullptr;
    for (size_t i = 8 + static_cast<size_t>(size > 0 ? size : 0); i < sizeof storage; ++i)
        intact = intact && storage[i] == '#';
    return {length, size > 0 ? std::string(buffer) : std::string(), intact};
}

TEST(ResultCodes, SmallBufferGetsWholeCharactersAndTheFullLength) {
    const std::string full = message(-18);  // "B 、O ..." mixes one- and three-byte characters
    const auto full_length = static_cast<intptr_t>(full.size());
    // Tries every size from 1 to two past the full length. The returned length stays the full
    // length, and the copy is a UTF-8 prefix of at most size-1 bytes.
    for (intptr_t size = 1; size <= full_length + 2; ++size) {
        Copy copy = copy_into(Quill_get_message, -18, size);
        EXPECT_EQ(copy.length, full_length) << size;
        EXPECT_TRUE(copy.guard_intact) << size;
        EXPECT_LE(static_cast<intptr_t>(copy.text.size()), size - 1) << size;
        EXPECT_EQ(full.compare(0, copy.text.size(), copy.text), 0) << size;
        EXPECT_TRUE(is_utf8(copy.text)) << size;
        // Only as many bytes are dropped as needed to avoid a split character.
        size_t kept = copy.text.size();
        if (kept < full.size()) {
            // The longest character here has three bytes, so at most two bytes of room may go
            // unused. At size 5 there are 4 bytes of room: "B " fits, and the three-byte character
            // at bytes 2 to 4 does not. That keeps 2 bytes, and 2+3 > 4.
            EXPECT_GT(kept + 3, static_cast<size_t>(size - 1)) << size;
        }
    }
    // Cut inside the first "、" (bytes 2 to 4): only "B " fits.
    EXPECT_EQ(copy_into(Quill_get_message, -18, 5).text, "B ");
    // Size 6 leaves 5 bytes, exactly "B " plus the whole three-byte character.
    EXPECT_EQ(copy_into(Quill_get_message, -18, 6).text, "B 、");
    // Size 4 leaves room for the first three-byte character; size 3 leaves only 2 bytes, so just
    // the NUL is written.
    EXPECT_EQ(copy_into(Quill_get_inner_message, -1, 4).text, "構");
    EXPECT_EQ(copy_into(Quill_get_inner_message, -1, 3).text, "");
}

TEST(ResultCodes, NoBufferOnlyMeasures) {
    const auto full_length = static_cast<intptr_t>(message(-900).size());
    // A null buffer only measures, even with a positive size.
    EXPECT_EQ(Quill_get_message(-900, nullptr, 100), full_length);
    // Sizes 0 and -1 also only measure, and no byte of the window may change.
    for (intptr_t size : {0, -1}) {
        Copy copy = copy_into(Quill_get_message, -900, size);
        EXPECT_EQ(copy.length, full_length);
        EXPECT_TRUE(copy.guard_intact) << "nothing may be written with size " << size;
    }
    // A code without a message still writes an empty string into a real buffer and returns 0.
    Copy empty = copy_into(Quill_get_message, 0, 4);
    EXPECT_EQ(empty.length, 0);
    EXPECT_EQ(empty.text, "");
    EXPECT_TRUE(empty.guard_intact);
}

}  // namespace
