// host_statements_target.cpp - fuzzes the host statements of qldesk's five
// outside libraries and Parapix's pset: the input is a BASIC program that
// Quill_BASIC runs against a statement table like the host's, so every
// handler gets its arguments exactly as a program run hands them over.
//
// qldesk's table has the conlib, filelib, gfxlib and msglib statements with
// their handler_data, the functions mkrgb, fsize and tick, the constants and
// reserved words of qldesk and its run settings. Stand-ins take the place of
// what needs a window or a person: the console pair is conlib's own input
// and output without a window; gfxlib draws into its canvas, which no window
// shows; pause assembles its text with editlib as qldesk's does but shows no
// box (OK); sleep evaluates its argument but does not wait; tick is 0.
// Parapix's table has pset on a picture of its own, with mkrgb and the
// constants of one of its threads. delete and externalcode, qldesk's own,
// are left out.
//
// Nothing waits: the keys typed ahead are the input's, and once they are
// used up a wait for a key ends the run with -900, as a stop request does.
// Files live in a scratch directory, the current directory while a program
// runs (as qldesk makes the source file's directory current), emptied after
// each input; a name that could lead out of it is refused. A report that
// libFuzzer writes in the middle of a run lands there too unless its
// -artifact_prefix is absolute, as scripts/fuzz.sh gives it.
//
// Options: byte 0 the flags (bit 0 runs Parapix instead of qldesk; bits 1
// to 7 turn qldesk's settings: temporary variables off, end in a
// subroutine, comment colon, comment quotes, stripped spaces, hexadecimal
// names allowed, duplicate labels allowed), byte 1 the statement budget
// (256 to 2296 statements, and a second at most),
// byte 2 one allocation of the library that fails, byte 3 Parapix's
// thread_id, bytes 4 on the keys (one code each, as the console window
// queues them). A program without options that names thread_id, as
// Parapix's programs do (qldesk has no such name), runs in Parapix, so that
// its examples are seeds for pset.
//
// Built only by fuzz/CMakeLists.txt, which links the host libraries and Qt;
// the library's regression test, which compiles every target, gets nothing
// from this file.

#ifdef QUILL_FUZZ_HOST_LIBRARIES

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "conlib.h"
#include "console.h"
#include "cp932.h"
#include "editlib.h"
#include "event.h"
#include "filelib.h"
#include "fuzz_support.h"
#include "gfxlib.h"
#include "memory.h"
#include "msglib.h"
#include "parapix/canvas.h"
#include "parapix/statements.h"
#include "qldesk/gfxlib/canvas.h"
#include "qldesk/run_settings.h"
#include "table_check.h"

namespace quill_fuzz {
namespace {

constexpr const char* target = "host_statements";

constexpr intptr_t budget_spent = QUILL_INTERRUPTED;
constexpr intptr_t refused_file_name = -5111;  // filelib's own code for a bad name
constexpr intptr_t write_failed = -5109;       // filelib_close: written data not kept

constexpr rlim_t largest_file = rlim_t{64} << 20;

const char* reserved_words[] = {"as", "input", "output", "append", "chr", "insspc", "str"};

// The scratch directory, kept where the exit handler can still read it.
char scratch_directory[4096];

void remove_scratch_directory() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_directory, ignored);
}

intptr_t QUILL_CALL sleep_stand_in(Quill_context* context, char* args, uintptr_t, void*) {
    context->expr_text = args;
    return Quill(context);
}

intptr_t pause_piece(const char* piece, size_t length, int kind, edit_buffer* buffer) {
    if (kind == edit_piece_line_end) return 0;
    return editlib_chain(buffer, piece, length) ? 0 : QUILL_OUT_OF_MEMORY;
}

// qldesk's pause up to the box, which would answer OK.
intptr_t QUILL_CALL pause_stand_in(Quill_context* context, char* args, uintptr_t, void*) {
    edit_buffer buffer{};
    const intptr_t code = text_edit(context, args, pause_piece, &buffer);
    require(code <= 0, target, "text_edit returned " + std::to_string(code));
    if (code == 0 && buffer.text != nullptr) {
        buffer.text[buffer.length] = '\0';  // the byte of room that text_edit promises
        quill::platform::cp932_to_utf8(std::string_view(buffer.text, buffer.length));
    }
    editlib_free(&buffer);
    require(buffer.text == nullptr && buffer.length == 0, target, "editlib_free left the buffer filled");
    return code;
}

double QUILL_CALL tick_stand_in(double*, intptr_t, intptr_t* error_word, intptr_t) {
    *error_word = 0;
    return 0.0;
}

bool files_opened = false;  // by the input under way, so the scratch directory needs emptying

// usr_open with the name checked first, read as usr_open reads it: a name
// with "/" (also once converted to UTF-8) is refused, so that every file a
// program opens is in the scratch directory.
intptr_t QUILL_CALL open_in_scratch_directory(Quill_context* context, char* args, uintptr_t length,
                                              void* handler_data) {
    if (const char* quote = std::strchr(args, '"')) {
        std::vector<char> name(4096);
        Quill_stringcopy(name.data(), quote, static_cast<intptr_t>(name.size()));
        if (std::strchr(name.data(), '/') != nullptr ||
            quill::platform::cp932_to_utf8(name.data()).find('/') != std::string::npos)
            return refused_file_name;
    }
    files_opened = true;
    return usr_open(context, args, length, handler_data);
}

// What lives as long as the process: Qt (gfxlib's text needs it, and it is
// made once), the console pair, both pictures, the statement tables and the
// records they point at.
struct Host {
    Host();

    quill::platform::Event keys_gone;
    conlib_input input{&keys_gone};
    conlib_output output;
    console_handles console{&input, &output, nullptr};
    parapix::Canvas parapix_picture;
    uint64_t drawings_when_cleared = 0;
    bool console_changed = true;
    int first_directory = -1;  // the current directory between runs, where libFuzzer reads and writes

    Quill_program program{};
    file_state files{};
    long polls_left = 0;
    std::chrono::steady_clock::time_point deadline;

    std::vector<Quill_user_statement> qldesk_statements;
    Quill_user_statement parapix_statements[1]{};
};

// Statements differ a thousandfold in cost (a pixel, a flood fill, a line of
// text as wide as the count of insspc), so a run also ends after a second:
// only a single statement can still run into libFuzzer's time limit.
intptr_t QUILL_CALL spend_budget(Quill_context*, void* data) {
    auto* host = static_cast<Host*>(data);
    if (--host->polls_left < 0 || std::chrono::steady_clock::now() > host->deadline) return budget_spent;
    return 0;
}

Host::Host() {
    static int argc = 1;
    static char name[] = "fuzz_host_statements";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);  // never deleted: Qt's end at exit is not under test

    const std::string pattern = (std::filesystem::temp_directory_path() / "quill-fuzz-host-XXXXXX").string();
    require(pattern.size() < sizeof scratch_directory, target, "temporary directory name too long");
    std::strcpy(scratch_directory, pattern.c_str());
    require(mkdtemp(scratch_directory) != nullptr, target, "cannot make the scratch directory");
    std::atexit(remove_scratch_directory);
    first_directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    require(first_directory >= 0, target, "cannot open the current directory");
    // fprint writes as many spaces as insspc asks for; past this size a
    // write fails (EFBIG, and the signal that would end the process is
    // ignored), as on a full disk.
    const rlimit file_size{largest_file, largest_file};
    require(setrlimit(RLIMIT_FSIZE, &file_size) == 0, target, "cannot limit the size of files");
    std::signal(SIGXFSZ, SIG_IGN);

    // read_line announces every change before it waits for a key, so this is
    // the moment to see that no key is left.
    output.notify = [this] {
        output.repaint_taken();
        console_changed = true;
        std::lock_guard lock(input.mutex);
        if (input.keys.empty()) keys_gone.set();
    };

    const struct {
        const char* name;
        Quill_statement_handler handler;
        void* data;
    } qldesk_entries[] = {
        {"sleep", sleep_stand_in, nullptr},
        {"pause", pause_stand_in, nullptr},
        {"cls", usr_cls, &console},
        {"locate", usr_locate, &console},
        {"print", usr_print, &console},
        {"color", usr_color, &console},
        {"input", usr_input, &console},
        {"sinput", usr_sinput, &console},
        {"inkey", usr_inkey, &console},
        {"eval", usr_eval, &program},
        {"quill", usr_quill, &program},
        {"setstr", usr_setstr, &program},
        {"open", open_in_scratch_directory, &files},
        {"read", usr_read, &files},
        {"write", usr_write, &files},
        {"fprint", usr_fprint, &files},
        {"close", usr_close, &files},
        {"gcls", usr_gcls, nullptr},
        {"line", usr_line, nullptr},
        {"rect", usr_rect, nullptr},
        {"fillrect", usr_fillrect, nullptr},
        {"circle", usr_circle, nullptr},
        {"fillcircle", usr_fillcircle, nullptr},
        {"pie", usr_pie, nullptr},
        {"fillpie", usr_fillpie, nullptr},
        {"fill", usr_fill, nullptr},
        {"textout", usr_textout, nullptr},
        {"pset", usr_pset, nullptr},
        {"error", usr_error, &console},
    };
    for (const auto& entry : qldesk_entries)
        qldesk_statements.push_back({entry.name, static_cast<intptr_t>(std::strlen(entry.name)), entry.handler,
                                     entry.data});
    parapix_statements[0] = {"pset", 4, parapix::pset_statement, &parapix_picture};
}

Host& host() {
    static Host* the_host = new Host;  // never deleted, like the application inside
    return *the_host;
}

void require_registered(intptr_t result, const char* name) {
    require(result == 1, target, std::string("could not register ") + name);
}

void set_up_qldesk(Host& host, Quill_context* context, uint8_t flags) {
    Quill_program& program = host.program;
    qldesk::set_run_settings(program);
    program.apply_random_seed = 1;
    if (flags & 2) program.temporary_variables = 0;
    program.end_in_subroutine_ok = (flags >> 2) & 1;
    program.comment_colon_ends = (flags >> 3) & 1;
    program.comment_quotes_protect = (flags >> 4) & 1;
    program.strip_expression_spaces = (flags >> 5) & 1;
    if (flags & 128) program.check_duplicate_labels = 0;
    program.statements = host.qldesk_statements.data();
    program.statement_count = static_cast<intptr_t>(host.qldesk_statements.size());

    context->reserved_names = reserved_words;
    context->reserved_count = static_cast<intptr_t>(std::size(reserved_words));
    context->reject_hex_names = (flags & 64) ? 0 : 1;
    require_registered(Quill_setfunc(context, "mkrgb", 3, user_f_mkrgb, 0), "mkrgb");
    require_registered(Quill_setfunc(context, "fsize", 1, user_f_fsize, reinterpret_cast<intptr_t>(&host.files)),
                       "fsize");
    require_registered(Quill_setfunc(context, "tick", 0, tick_stand_in, 0), "tick");
    const struct {
        const char* name;
        double value;
    } constants[] = {{"win_width", 640}, {"win_height", 480}, {"console_width", 80}, {"console_height", 25}};
    for (const auto& constant : constants)
        require_registered(Quill_setconst(context, constant.name, constant.value), constant.name);

    host.files = file_state{};
    host.files.temporary_variables = &program.temporary_variables;
    host.console.temporary_variables = &program.temporary_variables;
}

void set_up_parapix(Host& host, Quill_context* context, uint8_t thread_id) {
    Quill_program& program = host.program;
    program.if_stack_size = program.for_stack_size = program.gosub_stack_size = 16;
    program.end_in_subroutine_ok = 1;
    program.check_duplicate_labels = 1;
    program.statements = host.parapix_statements;
    program.statement_count = 1;

    context->reject_hex_names = 1;
    require_registered(Quill_setfunc(context, "mkrgb", 3, parapix::mkrgb, 0), "mkrgb");
    const struct {
        const char* name;
        double value;
    } constants[] = {{"win_width", parapix::canvas_width},
                     {"win_height", parapix::canvas_height},
                     {"thread_cnt", 3},
                     {"thread_id", static_cast<double>(thread_id % 3)}};
    for (const auto& constant : constants)
        require_registered(Quill_setconst(context, constant.name, constant.value), constant.name);
}

// The keys a person typed ahead, as many as the console's queue takes.
void type_ahead(Host& host, const Input& input) {
    std::vector<int> codes;
    for (size_t index = 4; index < input.option_count() && codes.size() < conlib::key_queue_limit; ++index)
        codes.push_back(input.option(index));
    host.input.keys.clear();
    if (!codes.empty()) host.input.push(codes.data(), codes.size());
    host.keys_gone.reset();
}

// The console starts each input as a fresh one does; the rows that scrolled
// away stay in the history, which only the window reads.
void clear_console(Host& host) {
    if (!host.console_changed) return;
    conlib::History* history = &host.output.history;
    host.output.edit([history](conlib::Screen& screen) {
        screen = conlib::Screen();
        screen.keep_history_in(history);
    });
    host.console_changed = false;
}

intptr_t count_lines(const char* text, size_t length) {
    return 1 + static_cast<intptr_t>(std::count(text, text + length, '\n'));
}

// The context of one input, released before the run's block count is taken.
struct OwnedContext {
    OwnedContext() { require(Quill_init(&context) == 1, target, "Quill_init failed"); }
    ~OwnedContext() { Quill_term(&context); }
    OwnedContext(const OwnedContext&) = delete;
    OwnedContext& operator=(const OwnedContext&) = delete;
    Quill_context context{};
};

void check_after_run(Host& host, const Input& input, const Quill_context& context, intptr_t code) {
    require(code <= 0, target, "Quill_BASIC returned a positive code " + std::to_string(code));
    const Quill_program& program = host.program;
    require(program.error_line == -1 ||
                (program.error_line >= 1 && program.error_line <= count_lines(input.text(), input.length())),
            target, "error_line " + std::to_string(program.error_line) + " outside the program's lines");

    const std::string fault = quill_test::table_fault(context);
    require(fault.empty(), target, "name table broken after the run: " + fault);
    // The table held no variable before the run, so every variable is the
    // run's own: with temporary variables set, the statements that create
    // one (input, inkey, eval, quill, read) must mark it as the library does.
    if (program.temporary_variables != 0)
        for (const Quill_bucket& bucket : context.buckets)
            for (intptr_t index = 0; index < bucket.count; ++index) {
                const Quill_entry& entry = bucket.entries[index];
                if ((entry.attr & (ATTR_SCALAR | ATTR_ARRAY1 | ATTR_ARRAY2)) != 0)
                    require((entry.attr & ATTR_TEMP) != 0, target,
                            std::string(entry.name) + " created without the temporary mark");
            }

    const auto [cursor, foreground, background] = host.output.read([](const conlib::Screen& screen) {
        return std::tuple(screen.cursor(), screen.foreground(), screen.background());
    });
    require(cursor.column >= 0 && cursor.column < conlib::screen_width && cursor.row >= 0 &&
                cursor.row < conlib::screen_height,
            target, "the console's cursor left the screen");
    require(foreground >= 0 && foreground < 16 && background >= 0 && background < 16, target,
            "a console colour outside 0 to 15");

    require(!msglib_report(code, program.error_line, program.error_inner).empty(), target, "an empty report");
}

// What one input may leave behind goes: the files, the posted calls of the
// picture, the picture itself.
void tidy_up(Host& host) {
    if (files_opened) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(scratch_directory, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
        files_opened = false;
    }
    QCoreApplication::sendPostedEvents();
    quill::gfx::Canvas& picture = quill::gfx::canvas();
    if (picture.drawings() != host.drawings_when_cleared) {
        picture.clear(0);
        picture.take_changed();
        host.drawings_when_cleared = picture.drawings();
    }
}

}  // namespace

int host_statements(const uint8_t* data, size_t size) {
    Host& host = quill_fuzz::host();
    Input input(data, size);
    Run run(target);
    OwnedContext owned;
    Quill_context* context = &owned.context;

    host.program = Quill_program{};
    const uint8_t flags = input.option(0);
    const bool parapix_host =
        (flags & 1) != 0 || (input.option_count() == 0 && std::strstr(input.text(), "thread_id") != nullptr);
    if (parapix_host) set_up_parapix(host, context, input.option(3));
    else set_up_qldesk(host, context, flags);
    Quill_program& program = host.program;
    program.source = input.text();
    program.source_length = input.length();
    program.on_poll = spend_budget;
    program.host_data = &host;
    host.polls_left = 256 + 8L * input.option(1);
    host.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    type_ahead(host, input);
    clear_console(host);

    require(chdir(scratch_directory) == 0, target, "cannot enter the scratch directory");
    grp_start();
    if (input.option(2) != 0) quill::testing::fail_allocation_at(input.option(2));
    const intptr_t code = Quill_BASIC(context, &program);
    quill::testing::fail_allocation_at(0);
    grp_end();

    check_after_run(host, input, *context, code);
    if (!parapix_host) {
        const intptr_t closed = filelib_close(&host.files);
        require(closed == 0 || closed == write_failed, target, "filelib_close returned " + std::to_string(closed));
        for (const filelib_file* file : host.files.files)
            require(file == nullptr, target, "filelib_close left a file open");
    }
    require(fchdir(host.first_directory) == 0, target, "cannot go back to the first directory");
    tidy_up(host);
    return 0;
}

}  // namespace quill_fuzz

// Leaks of the system libraries under Qt, not of the hosts (as in the tests
// of the Qt hosts).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libfontconfig.so\n"; }

#endif  // QUILL_FUZZ_HOST_LIBRARIES
