// console_win32.cpp - the console's life on Windows: the real console that
// conlib_alloc allocates, with a control handler that keeps qldesk alive,
// and the thread that shows the screen in it and takes its keys.
//
// The rules (what bytes do on the screen, line editing, the key queue) are
// the shared ones; this thread only copies the screen into the console's
// cells and forwards key presses, as the Qt window does on Linux.

#include "windows_api.h"

#include <string>

#include "conlib.h"
#include "console.h"
#include "line_editor.h"

namespace {

using conlib::Cell;
using conlib::CellPart;
using conlib::Screen;

// The console thread and what it waits on: change is set by the run thread
// (through notify), quit by conlib_free.
struct ConsoleThread {
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE change = nullptr;
    HANDLE quit = nullptr;
    HANDLE thread = nullptr;
    conlib_output* screen_output = nullptr;
    conlib_input* keys = nullptr;
};

ConsoleThread* running = nullptr;

// Breaking or closing the console must not end qldesk; logging off and
// shutting down go on to the system.
BOOL WINAPI claim_control_event(DWORD event) {
    return event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT;
}

wchar_t wide_character(const char* bytes, int count) {
    wchar_t wide = L' ';
    if (MultiByteToWideChar(932, 0, bytes, count, &wide, 1) != 1) return L'?';
    return wide;
}

// The screen into the console's 80 x 25 cells. The colour numbers of the
// screen are the console's own attribute bits (blue, green, red, bright).
void show(const ConsoleThread& console, const Screen& screen) {
    CHAR_INFO cells[conlib::screen_width * conlib::screen_height];
    for (int row = 0; row < conlib::screen_height; ++row) {
        for (int column = 0; column < conlib::screen_width; ++column) {
            const Cell& cell = screen.cell(column, row);
            CHAR_INFO& shown = cells[row * conlib::screen_width + column];
            shown.Attributes = cell.colours;
            switch (cell.part) {
            case CellPart::single:
                shown.Char.UnicodeChar = wide_character(cell.bytes, 1);
                break;
            case CellPart::left_half:
                shown.Char.UnicodeChar = wide_character(cell.bytes, 2);
                shown.Attributes |= COMMON_LVB_LEADING_BYTE;
                break;
            case CellPart::right_half: {
                const Cell& left = screen.cell(column - 1, row);
                shown.Char.UnicodeChar = wide_character(left.bytes, 2);
                shown.Attributes |= COMMON_LVB_TRAILING_BYTE;
                break;
            }
            }
        }
    }
    COORD size{conlib::screen_width, conlib::screen_height};
    SMALL_RECT area{0, 0, conlib::screen_width - 1, conlib::screen_height - 1};
    WriteConsoleOutputW(console.output, cells, size, COORD{0, 0}, &area);
    conlib::Position cursor = screen.cursor();
    SetConsoleCursorPosition(console.output,
                             COORD{static_cast<SHORT>(cursor.column), static_cast<SHORT>(cursor.row)});
}

int special_key_code(WORD virtual_key) {
    switch (virtual_key) {
    case VK_RETURN: return conlib::key::enter;
    case VK_BACK: return conlib::key::backspace;
    case VK_TAB: return conlib::key::tab;
    case VK_ESCAPE: return conlib::key::escape;
    case VK_DELETE: return conlib::key::del;
    case VK_LEFT: return conlib::key::left;
    case VK_RIGHT: return conlib::key::right;
    case VK_UP: return conlib::key::up;
    case VK_DOWN: return conlib::key::down;
    case VK_HOME: return conlib::key::home;
    case VK_END: return conlib::key::end;
    default: return 0;
    }
}

// One key press into the queue: a key of its own code, or the character it
// types as cp932 (a double-byte character gives its two codes together).
void forward_key(conlib_input& keys, const KEY_EVENT_RECORD& key) {
    if (!key.bKeyDown) return;
    for (WORD repeat = 0; repeat < (key.wRepeatCount == 0 ? 1 : key.wRepeatCount); ++repeat) {
        if (int code = special_key_code(key.wVirtualKeyCode)) {
            keys.push(&code, 1);
            continue;
        }
        wchar_t character = key.uChar.UnicodeChar;
        if (character == 0) continue;
        char bytes[4];
        BOOL lost = FALSE;
        int count = WideCharToMultiByte(932, 0, &character, 1, bytes, sizeof bytes, nullptr, &lost);
        if (count <= 0 || lost) continue;
        int codes[2];
        for (int at = 0; at < count && at < 2; ++at) codes[at] = static_cast<unsigned char>(bytes[at]);
        keys.push(codes, static_cast<size_t>(count < 2 ? count : 2));
    }
}

void take_keys(ConsoleThread& console) {
    INPUT_RECORD records[32];
    DWORD count = 0;
    if (!ReadConsoleInputW(console.input, records, 32, &count)) return;
    for (DWORD at = 0; at < count; ++at)
        if (records[at].EventType == KEY_EVENT) forward_key(*console.keys, records[at].Event.KeyEvent);
}

DWORD WINAPI console_thread_main(void* parameter) {
    auto& console = *static_cast<ConsoleThread*>(parameter);
    HANDLE waits[3] = {console.quit, console.change, console.input};
    for (;;) {
        DWORD which = WaitForMultipleObjects(3, waits, FALSE, INFINITE);
        if (which == WAIT_OBJECT_0) return 0;
        if (which == WAIT_OBJECT_0 + 1) {
            // Taken before the copy, so a change made during it posts again.
            console.screen_output->repaint_taken();
            show(console, console.screen_output->snapshot());
            if (console.screen_output->input_wanted.exchange(false))
                SetForegroundWindow(GetConsoleWindow());
        } else if (which == WAIT_OBJECT_0 + 2) {
            take_keys(console);
        } else {
            return 1;
        }
    }
}

// A console of 80 x 25 cells, without scroll-back: the screen is all there is.
void shape(HANDLE output) {
    SMALL_RECT small{0, 0, 0, 0};
    SetConsoleWindowInfo(output, TRUE, &small);
    SetConsoleScreenBufferSize(output, COORD{conlib::screen_width, conlib::screen_height});
    SMALL_RECT window{0, 0, conlib::screen_width - 1, conlib::screen_height - 1};
    SetConsoleWindowInfo(output, TRUE, &window);
}

}  // namespace

extern "C" {

bool conlib_alloc(console_handles* handles, quill::platform::Event* stop_event) {
    if (running != nullptr) return false;
    if (!AllocConsole() && GetConsoleWindow() == nullptr) return false;
    SetConsoleCtrlHandler(claim_control_event, TRUE);
    // Windows ends a process whose console is closed even when the handler
    // claims the event: the close box goes, so that only qldesk closes it.
    if (HWND window = GetConsoleWindow()) {
        if (HMENU menu = GetSystemMenu(window, FALSE)) DeleteMenu(menu, SC_CLOSE, MF_BYCOMMAND);
    }
    SetConsoleTitleW(L"QL BASIC - \u30B3\u30F3\u30BD\u30FC\u30EB");

    auto* console = new ConsoleThread;
    // The console's own handles, whatever the standard handles were given
    // when the program started.
    console->input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    console->output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    SetConsoleMode(console->input, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
    SetConsoleMode(console->output, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
    shape(console->output);

    console->screen_output = new conlib_output;
    console->keys = new conlib_input(stop_event);
    console->change = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    console->quit = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE change = console->change;
    // Thread: the run thread only sets this event; the console thread copies
    // the screen at its own pace.
    console->screen_output->notify = [change] { SetEvent(change); };
    console->screen_output->window_shown.store(true);
    console->thread = CreateThread(nullptr, 0, console_thread_main, console, 0, nullptr);
    if (console->thread == nullptr) {
        CloseHandle(console->input);
        CloseHandle(console->output);
        CloseHandle(console->change);
        CloseHandle(console->quit);
        delete console->keys;
        delete console->screen_output;
        delete console;
        FreeConsole();
        return false;
    }
    running = console;
    handles->input = console->keys;
    handles->output = console->screen_output;
    return true;
}

void conlib_free(console_handles* handles) {
    if (running != nullptr) {
        SetEvent(running->quit);
        WaitForSingleObject(running->thread, INFINITE);
        CloseHandle(running->thread);
        CloseHandle(running->input);
        CloseHandle(running->output);
        CloseHandle(running->change);
        CloseHandle(running->quit);
        delete running;
        running = nullptr;
        SetConsoleCtrlHandler(claim_control_event, FALSE);
        FreeConsole();
    }
    delete handles->input;
    delete handles->output;
    handles->input = nullptr;
    handles->output = nullptr;
}

}  // extern "C"
