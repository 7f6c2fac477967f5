// qldesk_on_screen_test.cpp - qldesk's DLLs where a person sees them, on a
// (virtual) display: conlib on the real Windows console (what the console
// statements print lands in its cells with its colours and at the located
// place, Japanese text too; typed keys reach input; a stop request ends a
// wait for a line), gfxlib's window on its own thread (it shows what the
// statements drew and its thread ends with a posted destroy message), and
// msglib's message box with the code's Japanese message and line.

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "conlib.h"
#include "event.h"
#include "gfxlib.h"
#include "msglib.h"
#include "quill.h"

namespace {

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Quill_init(&context_), 1);
        // As qldesk.exe, a windowed program, starts: without a console.
        FreeConsole();
        ASSERT_TRUE(conlib_alloc(&console_, &stop_));
        add("cls", usr_cls);
        add("print", usr_print);
        add("locate", usr_locate);
        add("color", usr_color);
        add("input", usr_input);
    }
    void TearDown() override {
        conlib_free(&console_);
        Quill_term(&context_);
    }

    intptr_t run(const std::string& source) {
        Quill_program program{};
        program.source = source.c_str();
        program.source_length = source.size();
        program.if_stack_size = program.for_stack_size = program.gosub_stack_size = 16;
        program.statements = statements_.data();
        program.statement_count = static_cast<intptr_t>(statements_.size());
        return Quill_BASIC(&context_, &program);
    }

    static HANDLE console_handle(const wchar_t* name) {
        return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    }

    // The row as the console holds it, once it reads as expected (the
    // console thread copies the screen at its own pace), else as it is.
    static std::wstring row_when(int row, int column, const std::wstring& expected, WORD* attribute = nullptr) {
        HANDLE output = console_handle(L"CONOUT$");
        std::wstring text;
        for (int attempt = 0; attempt < 100; ++attempt) {
            CHAR_INFO cells[80];
            SMALL_RECT area{static_cast<SHORT>(column), static_cast<SHORT>(row),
                            static_cast<SHORT>(column + expected.size() - 1), static_cast<SHORT>(row)};
            COORD size{static_cast<SHORT>(expected.size()), 1};
            if (ReadConsoleOutputW(output, cells, size, COORD{0, 0}, &area)) {
                text.clear();
                for (size_t at = 0; at < expected.size(); ++at) text += cells[at].Char.UnicodeChar;
                if (attribute != nullptr) *attribute = cells[0].Attributes & 0xFF;
                if (text == expected) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        CloseHandle(output);
        return text;
    }

    static void type(const std::wstring& keys) {
        std::vector<INPUT_RECORD> records;
        for (wchar_t key : keys) {
            INPUT_RECORD record{};
            record.EventType = KEY_EVENT;
            record.Event.KeyEvent.bKeyDown = TRUE;
            record.Event.KeyEvent.wRepeatCount = 1;
            record.Event.KeyEvent.wVirtualKeyCode = key == L'\r' ? VK_RETURN : 0;
            record.Event.KeyEvent.uChar.UnicodeChar = key;
            records.push_back(record);
        }
        DWORD written = 0;
        HANDLE input = console_handle(L"CONIN$");
        WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written);
        CloseHandle(input);
    }

    void add(const char* name, Quill_statement_handler handler) {
        statements_.push_back(
            Quill_user_statement{name, static_cast<intptr_t>(std::strlen(name)), handler, &console_});
    }

    Quill_context context_{};
    console_handles console_{};
    quill::platform::Event stop_;
    std::vector<Quill_user_statement> statements_;
};

TEST_F(ConsoleTest, PrintedTextLandsInTheCellsWithItsColoursAndPlace) {
    // "日本語" in cp932.
    ASSERT_EQ(run("@cls\n@print \"abc\"; 6 * 7\n@locate 5, 3\n@color 14, 1\n@print \"\x93\xFA\x96\x7B\x8C\xEA\"\n"), 0);
    EXPECT_EQ(row_when(0, 0, L"abc42"), L"abc42");
    WORD attribute = 0;
    // Each full-width character takes two cells: the left and the right half.
    EXPECT_EQ(row_when(3, 5, L"\u65E5\u65E5\u672C\u672C\u8A9E\u8A9E", &attribute),
              L"\u65E5\u65E5\u672C\u672C\u8A9E\u8A9E");
    EXPECT_EQ(attribute, 14 | 1 << 4);
}

TEST_F(ConsoleTest, TypedKeysReachInput) {
    // Keys that never arrive end the wait with a stop, not the test run.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int tenth = 0; tenth < 150 && !done; ++tenth) Sleep(100);
        if (!done) {
            stop_.set();
            conlib_wake(&console_);
        }
    });
    type(L"40+2\r");
    intptr_t result = run("@input \"n\"; x\n");
    done = true;
    watchdog.join();
    ASSERT_EQ(result, 0);
    context_.expr_text = "x";
    ASSERT_EQ(Quill(&context_), 0);
    EXPECT_EQ(context_.result, 42);
    EXPECT_EQ(row_when(0, 0, L"n? 40+2"), L"n? 40+2");
}

TEST_F(ConsoleTest, AStopRequestEndsAWaitForALine) {
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop_.set();
        conlib_wake(&console_);
    });
    EXPECT_EQ(run("@input x\n"), QUILL_INTERRUPTED);
    stopper.join();
}

// grpWindow on a thread of its own, as qldesk starts it.
TEST(GraphicsWindowTest, ShowsWhatTheStatementsDrewAndEndsWithADestroyMessage) {
    HWND window = nullptr;
    graphics_params params{GetModuleHandleW(nullptr), nullptr, &window, "QL BASIC", 640, 480};
    HANDLE thread = CreateThread(
        nullptr, 0, [](void* given) -> DWORD { return grpWindow(static_cast<graphics_params*>(given)); }, &params,
        0, nullptr);
    ASSERT_NE(thread, nullptr);
    for (int attempt = 0; attempt < 200 && window == nullptr; ++attempt) Sleep(20);
    ASSERT_NE(window, nullptr);

    Quill_context context{};
    ASSERT_EQ(Quill_init(&context), 1);
    ASSERT_GT(Quill_setfunc(&context, "mkrgb", 3, user_f_mkrgb, 0), 0);
    Quill_user_statement statements[] = {{"gcls", 4, usr_gcls, nullptr}, {"fillrect", 8, usr_fillrect, nullptr}};
    const std::string source = "@gcls mkrgb(0, 0, 255)\n@fillrect 100, 50, 199, 149, mkrgb(255, 255, 0)\n";
    Quill_program program{};
    program.source = source.c_str();
    program.source_length = source.size();
    program.if_stack_size = program.for_stack_size = program.gosub_stack_size = 16;
    program.statements = statements;
    program.statement_count = 2;
    grp_start();
    ASSERT_EQ(Quill_BASIC(&context, &program), 0);
    grp_end();
    Quill_term(&context);

    wchar_t title[64] = L"";
    GetWindowTextW(window, title, 64);
    EXPECT_STREQ(title, L"QL BASIC");
    RECT inside{};
    GetClientRect(window, &inside);
    EXPECT_EQ(inside.right, 640);
    EXPECT_EQ(inside.bottom, 480);
    // What the window shows, once it has painted.
    COLORREF centre = 0, corner = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        HDC dc = GetDC(window);
        centre = GetPixel(dc, 150, 100);
        corner = GetPixel(dc, 5, 5);
        ReleaseDC(window, dc);
        if (centre == RGB(255, 255, 0) && corner == RGB(0, 0, 255)) break;
        Sleep(20);
    }
    EXPECT_EQ(centre, RGB(255, 255, 0));
    EXPECT_EQ(corner, RGB(0, 0, 255));

    ASSERT_TRUE(PostMessageW(window, WM_DESTROY, 0, 0));
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_FALSE(IsWindow(window));
}

// The text of the message box with this caption, once one is shown; it is
// then closed with its button.
std::wstring answer_box(const wchar_t* caption) {
    for (int attempt = 0; attempt < 250; ++attempt) {
        if (HWND box = FindWindowW(L"#32770", caption)) {
            wchar_t text[512] = L"";
            GetDlgItemTextW(box, 0xFFFF, text, 512);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return text;
        }
        Sleep(20);
    }
    return L"";
}

TEST(MessageBoxTest, ShowsTheCodesJapaneseMessageAndLine) {
    Quill_program program{};
    program.error_line = 3;
    std::thread reader([] {
        std::wstring text = answer_box(L"QL BASIC");
        // "変数の作成または参照に失敗しました" is the library's message of -6.
        EXPECT_NE(text.find(L"-6"), std::wstring::npos) << "box text missing";
        EXPECT_NE(text.find(L"\u884C 3"), std::wstring::npos);  // 行 3
        EXPECT_NE(text.find(L"\u5909\u6570"), std::wstring::npos);  // 変数
    });
    errormes_V39(nullptr, QUILL_VARIABLE_FAILURE, &program, "QL BASIC");
    reader.join();
}

}  // namespace
