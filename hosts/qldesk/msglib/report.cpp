// report.cpp - the report of a failed run, the same on every platform: the
// code, its message (the library's, an outside library's, or a wording of
// our own), the line and, under a wrapper code, the evaluator's inner code
// and message; and the error statement, which writes it to the console.

#include <cinttypes>
#include <cstdio>

#include "conlib.h"
#include "cp932.h"
#include "filelib.h"
#include "gfxlib.h"
#include "msglib.h"
#include "result_text.h"
#include "truncation.h"

namespace {

using quill::truncate_to_int64;

// qldesk's own codes, which the library has no message for.
const char* own_message(intptr_t code) {
    switch (code) {
    case -2005:
        return "externalcode のファイル名が \" で括られていないか、ファイルを読み込めません";
    case -3000:
        return "externalcode の呼び出しが深過ぎます（同時に 17 段まで）";
    default:
        return nullptr;
    }
}

// The message of a code from whichever library owns it; never empty.
std::string message_of(intptr_t code) {
    if (const char* text = own_message(code)) return text;
    const char* outside = nullptr;
    if (code <= -5000 && code >= -5099) outside = conlib_message(code);
    else if (code <= -5100 && code >= -5199) outside = filelib_message(code);
    else if (code <= -5200 && code >= -5299) outside = gfxlib_message(code);
    if (outside != nullptr) return outside;
    std::string text = quill::host::code_message(code);
    if (!text.empty()) return text;
    return "このコードには説明がありません（プログラムはこのコードで止まりました）";
}

}  // namespace

std::string msglib_report(intptr_t code, intptr_t error_line, intptr_t error_inner) {
    char number[32];
    std::string report = "エラーコード ";
    std::snprintf(number, sizeof number, "%" PRIdPTR, code);
    report += number;
    report += "\n";
    report += message_of(code);
    if (error_line != -1) {
        std::snprintf(number, sizeof number, "%" PRIdPTR, error_line);
        report += "\n\n行 ";
        report += number;
    }
    if (quill::host::is_statement_wrapper(code) && error_inner != 0) {
        std::snprintf(number, sizeof number, "%" PRIdPTR, error_inner);
        report += "\n内部エラーコード ";
        report += number;
        report += "\n";
        report += message_of(error_inner);
    }
    return report;
}

extern "C" {

intptr_t QUILL_CALL usr_error(Quill_context* context, char* args, uintptr_t,
                              void* handler_data) {
    context->expr_text = args;
    intptr_t result = Quill(context);
    if (result != 0) return result;
    auto code = static_cast<intptr_t>(truncate_to_int64(context->result));
    auto* console = static_cast<console_handles*>(handler_data);
    // Without a console there is nowhere to write; the program goes on.
    if (console == nullptr || console->output == nullptr) return 0;
    std::string bytes = quill::platform::utf8_to_cp932(msglib_report(code, -1, 0) + "\n");
    conlib_write(console, bytes.data(), bytes.size());
    return 0;
}

}
