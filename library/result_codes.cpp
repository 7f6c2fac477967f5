// result_codes.cpp - the one table of result code messages and its lookups.
//
// Hosts reach the texts through Quill_get_message and Quill_get_inner_message,
// so every program shows exactly the same words for a code.

#include "result_codes.h"

#include <cstring>

#include "quill.h"

namespace quill {
namespace {

// One row of the message table: a code and its UTF-8 text. The text is a string literal in static
// storage, so a view handed out from the table stays valid for the life of the program.
struct CodeMessage {
    intptr_t code;
    std::string_view text;
};

// Sorted by descending code so that the lookup can stop early.
constexpr CodeMessage messages[] = {
    {-1, "構文エラー"},
    {-2, "除数ゼロの除算・剰余計算が行われました"},
    {-3, "べき乗の使用方法に誤りがあります"},
    {-4, "括弧の個数や順序が不当です"},
    {-5, "括弧のネストが深過ぎます"},
    {-6, "変数の登録に失敗したか、変数情報の取得に失敗しました"},
    {-7, "項数が多過ぎます"},
    {-8, "配列変数のインデックスや、関数の引数がカンマで区切られていません"},
    {-9, "関数の使用方法に誤りがあります"},
    {-10, "数値変換中、または計算中にオーバーフローが発生しました"},
    {-11, "数値が長過ぎます"},
    {-12, "項と演算子の個数が合いません"},
    {-13, "文字列は２進数値と認識されましたが、変換に失敗しました"},
    {-14, "文字列は８進数値と認識されましたが、変換に失敗しました"},
    {-15, "文字列は１０進数値（基数指定による整数値）と認識されましたが、変換に失敗しました"},
    {-16, "文字列は１６進数値と認識されましたが、変換に失敗しました"},
    {-17, "ピリオドだけの記述は許されていません"},
    {-18, "B 、O 、D 、H (b 、o 、d 、h) 以外の基数指定文字が使用されています"},
    {-19, "文字列は実数値、または浮動小数点値として認識されましたが、変換に失敗しました"},
    {-20, "配列変数のインデックスが有効範囲を超えています"},
    {-21, "文字列は英字を含む数値として認識されましたが、変換に失敗しました"},
    {-22, "開始括弧 ( が必要です"},
    {-23, "終了括弧 ) が必要です"},
    {-24, "文字定数の書式に誤りがあります"},
    {-25, "文字定数はシングルクォート ' で括られている必要があります"},
    {-26, "このアプリケーションでは single character memory を使用する事ができません"},
    {-27, "指定の single character memory は、アプリケーションが定めている使用可能範囲を超えています"},
    {-28, "変数属性が異常です"},
    {-29, "変数名が正しくありません"},
    {-30, "既に登録されている変数名が使われました"},
    {-31, "イコール = が必要です"},
    {-32, "代入式としての記述に誤りがあります"},
    {-100, "内部処理用のメモリ確保に失敗しました"},
    {-101, "サブルーチンのネストが深過ぎます"},
    {-102, "if に対する then がありません"},
    {-103, "if ～ endif のネストが深過ぎます"},
    {-104, "ラベル名が規則通りではありません"},
    {-105, "if ブロックが使われていないのに else が使用されました"},
    {-106, "else の後ろに不要な文字があります"},
    {-107, "if ブロックが使われていないのに endif が使用されました"},
    {-108, "endif の後ろに不要な文字があります"},
    {-109, "then の直後に else や endif を置く事はできません"},
    {-110, "for が使われていないのに continue が使用されました"},
    {-111, "for が使われていないのに break が使用されました"},
    {-112, "for が使われていないのに next が使用されました"},
    {-113, "for に対する to がありません"},
    {-114, "for ～ next のネストが深過ぎます"},
    {-115, "next の後ろに不要な文字があります"},
    {-116, "on に対する goto または gosub がありません"},
    {-117, "未定義のユーザステートメントが呼び出されました"},
    {-118, "if に対する endif がありません"},
    {-119, "for に対する next がありません"},
    {-120, "ジャンプ先に未定義のラベルが指定されました"},
    {-121, "gosub が使用されていないのに return で戻ろうとしました"},
    {-122, "gosub が使用された回数分、return で戻っていません"},
    {-123, "for を一度も実行していません"},
    {-124, "if ブロックのスタック数は 1 以上である必要があります"},
    {-125, "for ループのスタック数は 1 以上である必要があります"},
    {-126, "gosub のスタック数は 1 以上である必要があります"},
    {-127, "規則通りでないユーザステートメント名がテーブル内にあります"},
    {-128, "同名のラベルが既に存在します"},
    {-129, "ソースコードが指定の長さではありません"},
    {-130, "未定義の変数が指定されました"},
    {-131, "read ステートメントが読み込めるデータが足りません。skip ステートメントでデータ範囲を超える移動を行った場合も、このエラーになります。"},
    {-132, "指定ラベル以降に data ステートメントが無いか、指定したラベル自体がありません"},
    {-200, "if の条件式で Quill のエラーが発生しました"},
    {-201, "break の条件式で Quill のエラーが発生しました"},
    {-202, "for の変数初期化で Quill のエラーが発生しました"},
    {-203, "for の終了条件で Quill のエラーが発生しました"},
    {-204, "for の増分で Quill のエラーが発生しました"},
    {-205, "continue の条件式で Quill のエラーが発生しました"},
    {-206, "on goto 、on gosub のインデックスで Quill のエラーが発生しました"},
    {-207, "代入式で Quill のエラーが発生しました"},
    {-208, "dim で Quill のエラーが発生しました"},
    {-209, "return の条件式で Quill のエラーが発生しました"},
    {-210, "end の条件式で Quill のエラーが発生しました"},
    {-211, "read で Quill のエラーが発生しました"},
    {-212, "skip で Quill のエラーが発生しました。"},
    {-900, "アプリケーション、またはユーザから中断命令が出されました"},
};

}  // namespace

// Linear scan that relies on the descending order: once an entry's code is below the one asked
// for, no later entry can match. For -50 the scan passes -1 through -32, stops at -100 and returns
// an empty view. For 0 or any positive code it stops at the first entry.
std::string_view message_of(intptr_t code) {
    for (const CodeMessage& entry : messages) {
        if (entry.code == code) return entry.text;
        if (entry.code < code) break;
    }
    return {};
}

// Codes outside -1..-32 return an empty view without a scan. The table holds every code from -1 to
// -32, so each of those finds its text.
std::string_view message_of_inner(intptr_t code) {
    if (code > -1 || code < -32) return {};
    return message_of(code);
}

}  // namespace quill

namespace {

// Writes text as a NUL-terminated string of at most buffer_size - 1 bytes and returns the full
// length of the text. A caller can pass a null buffer or size 0 to learn the size it needs.
// Example: if the first character takes three bytes and buffer_size is 3, room and n are 2. Byte 2
// is a continuation byte, so n backs off to 0 and only the terminator is written, while the whole
// length is still returned.
intptr_t copy_message(std::string_view text, char* buffer, intptr_t buffer_size) {
    if (buffer != nullptr && buffer_size > 0) {
        size_t room = static_cast<size_t>(buffer_size) - 1;
        size_t n = text.size() < room ? text.size() : room;
        // Never cut a UTF-8 character in half: back off to its first byte.
        if (n < text.size())
            while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        // An empty message has no data pointer, and memcpy must not see one that is null.
        if (n > 0) std::memcpy(buffer, text.data(), n);
        // n never exceeds buffer_size - 1, so the terminator always lands inside the buffer, even
        // when nothing was copied.
        buffer[n] = 0;
    }
    // Counted in bytes, not characters, without the terminator; a code with no text returns 0.
    return static_cast<intptr_t>(text.size());
}

}  // namespace

// Any code in the table gets its text; every other value gets 0 and an empty string.
intptr_t QUILL_CALL Quill_get_message(intptr_t code, char* buffer, intptr_t buffer_size) {
    return copy_message(quill::message_of(code), buffer, buffer_size);
}

// Only the expression codes -1..-32 get text; the statement codes from -100 down give 0 and an
// empty string here.
intptr_t QUILL_CALL Quill_get_inner_message(intptr_t code, char* buffer, intptr_t buffer_size) {
    return copy_message(quill::message_of_inner(code), buffer, buffer_size);
}
