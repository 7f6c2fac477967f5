// qldesk_libraries_test.cpp - what qldesk's DLLs do differently on Windows,
// in BASIC programs run through their statements: file names in cp932 that
// reach the file system as the same Japanese names, the drawing statements
// on the compatible bitmap (its pixels, and the PNG that the Windows imaging
// component writes of it), the pause text that editlib assembles, and the
// settings that qldesk keeps in the registry between launches. The rules
// themselves are the shared ones, tested on Linux.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "editlib.h"
#include "filelib.h"
#include "gfxlib.h"
#include "kept_settings.h"
#include "quill.h"
#include "surface.h"

namespace {

// A program runs in a context of its own with the file and drawing
// statements under qldesk's names.
class Host {
public:
    Host() {
        EXPECT_EQ(Quill_init(&context_), 1);
        EXPECT_GT(Quill_setfunc(&context_, "mkrgb", 3, user_f_mkrgb, 0), 0);
        EXPECT_GT(Quill_setfunc(&context_, "fsize", 1, user_f_fsize, reinterpret_cast<intptr_t>(&files_)), 0);
        add("open", usr_open, &files_);
        add("fprint", usr_fprint, &files_);
        add("write", usr_write, &files_);
        add("read", usr_read, &files_);
        add("close", usr_close, &files_);
        add("gcls", usr_gcls, nullptr);
        add("fillrect", usr_fillrect, nullptr);
        add("fillcircle", usr_fillcircle, nullptr);
        add("pset", usr_pset, nullptr);
        add("line", usr_line, nullptr);
    }
    ~Host() {
        filelib_close(&files_);
        Quill_term(&context_);
    }

    // Each call builds a fresh Quill_program over the same context, so variables survive from one
    // run to the next for value to read. The files are closed afterwards, even on error, so a run
    // never leaves a file open for the next.
    intptr_t run(const std::string& source, intptr_t* line = nullptr) {
        Quill_program program{};
        program.source = source.c_str();
        program.source_length = source.size();
        program.if_stack_size = program.for_stack_size = program.gosub_stack_size = 16;
        program.check_statement_names = 1;
        program.statements = statements_.data();
        program.statement_count = static_cast<intptr_t>(statements_.size());
        intptr_t result = Quill_BASIC(&context_, &program);
        if (line != nullptr) *line = program.error_line;
        filelib_close(&files_);
        return result;
    }

    // value evaluates an expression in the context the last run left, which is how tests read the
    // program's variables.
    double value(const char* expression) {
        context_.expr_text = expression;
        EXPECT_EQ(Quill(&context_), 0) << expression;
        return context_.result;
    }

private:
    void add(const char* name, Quill_statement_handler handler, void* data) {
        statements_.push_back(Quill_user_statement{name, static_cast<intptr_t>(std::strlen(name)), handler, data});
    }

    Quill_context context_{};
    file_state files_{};
    std::vector<Quill_user_statement> statements_;
};

// Reads the whole file through its wide name in 256-byte chunks. A file that cannot be opened
// gives an empty string, as an empty file would.
std::string contents(const wchar_t* name) {
    std::string bytes;
    if (FILE* file = _wfopen(name, L"rb")) {
        char buffer[256];
        for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, count);
        std::fclose(file);
    }
    return bytes;
}

// The temporary directory is the current one, as qldesk makes the source
// file's directory current.
class QldeskLibrariesTest : public ::testing::Test {
protected:
    // The result of CreateDirectoryW is not checked, so the directory, and any files in it,
    // carries over between tests and runs.
    void SetUp() override {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        directory_ = std::wstring(base) + L"qldesk_libraries_test";
        CreateDirectoryW(directory_.c_str(), nullptr);
        SetCurrentDirectoryW(directory_.c_str());
    }
    std::wstring directory_;
};

TEST_F(QldeskLibrariesTest, FileStatementsWriteTheBytesUnderTheJapaneseName) {
    Host host;
    // "出力.txt" in cp932, as a program file holds it.
    const std::string name = "\x8F\x6F\x97\xCD.txt";
    // The name goes into the program as raw bytes between quotes, so the file statements, not the
    // test, turn it into the wide name that contents reads back below.
    ASSERT_EQ(host.run("@open \"" + name + "\" for output as 1\n"
                       "@fprint 1, 42\n"
                       "@write 1, 1/3, 1e5\n"
                       "@close 1\n"
                       "@open \"" + name + "\" for input as 2\n"
                       "@read 2, a, b, c\n"
                       "size = fsize(2)\n"),
              0);
    EXPECT_EQ(contents(L"\u51FA\u529B.txt"), "42\n0.3333333333333333,100000\n");
    EXPECT_EQ(host.value("a"), 42);
    // The exact comparison holds only if the 16 digits that write put out read back as the same
    // double.
    EXPECT_EQ(host.value("b"), 1.0 / 3);
    // fsize reports the bytes written: 3 for "42\n" plus 26 for the 18-digit third, the comma,
    // 100000 and the newline, 29 in all, while file 2 is still open after the program ends.
    EXPECT_EQ(host.value("size"), 29);
}

TEST_F(QldeskLibrariesTest, AFileThatCannotOpenFailsOnItsLine) {
    Host host;
    intptr_t line = 0;
    // The program stops at the failing open. error_line counts from 1, so the open on the second
    // line after "x = 1" reports 2.
    EXPECT_EQ(host.run("x = 1\n@open \"missing.txt\" for input as 1\n", &line), -5104);
    EXPECT_EQ(line, 2);
}

TEST_F(QldeskLibrariesTest, DrawingStatementsPaintTheBitmap) {
    Host host;
    ASSERT_EQ(host.run("@gcls mkrgb(0, 0, 64)\n"
                       "@fillrect 10, 10, 19, 19, mkrgb(255, 0, 0)\n"
                       "@fillcircle 100, 100, 20, mkrgb(0, 255, 0)\n"
                       "@line 0, 200, 639, 200, mkrgb(255, 255, 255)\n"
                       "@pset 639, 479, mkrgb(1, 2, 3)\n"),
              0);
    quill::gfx::Canvas& picture = quill::gfx::canvas();
    EXPECT_EQ(picture.width(), 640);
    EXPECT_EQ(picture.height(), 480);
    // Colours read back as programs write them: 0x00BBGGRR.
    EXPECT_EQ(picture.pixel(0, 0), 0x400000u);
    EXPECT_EQ(picture.pixel(10, 10), 0x0000FFu);
    EXPECT_EQ(picture.pixel(19, 19), 0x0000FFu);
    // fillrect's corners are inclusive, so 10..19 is filled and (20, 20) just outside keeps the
    // background.
    EXPECT_EQ(picture.pixel(20, 20), 0x400000u);
    EXPECT_EQ(picture.pixel(100, 100), 0x00FF00u);
    // (100, 120) lies at the radius of 20 from the centre and is filled; (100, 122) at 22 lies
    // outside.
    EXPECT_EQ(picture.pixel(100, 120), 0x00FF00u);
    EXPECT_EQ(picture.pixel(100, 122), 0x400000u);
    EXPECT_EQ(picture.pixel(0, 200), 0xFFFFFFu);
    EXPECT_EQ(picture.pixel(639, 200), 0xFFFFFFu);
    // mkrgb(1, 2, 3) puts red in the low byte, giving 0x030201 at the last pixel of the 640 by 480
    // bitmap.
    EXPECT_EQ(picture.pixel(639, 479), 0x030201u);
}

TEST_F(QldeskLibrariesTest, ThePictureIsSavedAsPng) {
    Host host;
    ASSERT_EQ(host.run("@gcls 0\n@pset 3, 4, mkrgb(10, 20, 30)\n"), 0);
    ASSERT_TRUE(quill::gfx::save_png(L"picture.png"));
    std::string png = contents(L"picture.png");
    // 33 bytes cover the 8-byte signature, the IHDR chunk's 4-byte length and 4-byte type, its 13
    // data bytes and its 4-byte CRC.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // IHDR begins with width and height as 4-byte big-endian numbers: 0x280 is 640 and 0x1E0 is
    // 480.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xE0", 8));  // 640 x 480
}

// text_edit hands each assembled piece to this callback. Line-end pieces are dropped, so only the
// text itself is chained into the buffer, and QUILL_OUT_OF_MEMORY is returned when editlib_chain
// fails.
intptr_t collect(const char* piece, size_t length, int kind, edit_buffer* buffer) {
    if (kind == edit_piece_line_end) return 0;
    return editlib_chain(buffer, piece, length) ? 0 : QUILL_OUT_OF_MEMORY;
}

TEST_F(QldeskLibrariesTest, EditlibAssemblesThePauseText) {
    Quill_context context{};
    ASSERT_EQ(Quill_init(&context), 1);
    char text[] = "\"x = \"; 6 * 7";
    edit_buffer buffer{};
    ASSERT_EQ(text_edit(&context, text, collect, &buffer), 0);
    // The quoted text and the value of 6 * 7 are joined with nothing between them where the
    // semicolon stood.
    EXPECT_EQ(std::string(buffer.text, buffer.length), "x = 42");
    editlib_free(&buffer);
    // After editlib_free the buffer's pointer is null again.
    EXPECT_EQ(buffer.text, nullptr);
    Quill_term(&context);
}

TEST(KeptSettingsTest, TheFormKeptInTheRegistryIsReadBackAtTheNextLaunch) {
    const wchar_t* key = L"Software\\Quill\\qldesk-test";
    // The key is removed first, so a form left by an earlier run cannot satisfy the first check
    // that a fresh key holds no form.
    RegDeleteTreeW(HKEY_CURRENT_USER, key);
    {
        qldesk::RegistryKeptTexts store(key);
        EXPECT_FALSE(qldesk::kept_form(store).has_value());
        qldesk::SettingsForm form;
        // The seed is kept as text, so a value above 32 bits, such as 4294967296, comes back
        // unchanged.
        form.seed = "4294967296";
        form.seed_from_time = false;
        form.limits = {"8", "16", "32", "64"};
        form.flags = {true, false, true, false, true, false, true, false, true};
        qldesk::keep_form(store, form);
        // The last file lives under its own name beside the form, and a path with non-ASCII
        // characters must read back byte for byte.
        store.write(qldesk::last_file_key, "C:\\\u30D7\u30ED\u30B0\u30E9\u30E0\\a.bas");
    }
    qldesk::RegistryKeptTexts store(key);
    std::optional<qldesk::SettingsForm> form = qldesk::kept_form(store);
    ASSERT_TRUE(form.has_value());
    EXPECT_EQ(form->seed, "4294967296");
    EXPECT_FALSE(form->seed_from_time);
    EXPECT_EQ(form->limits, (std::array<std::string, 4>{"8", "16", "32", "64"}));
    EXPECT_EQ(form->flags, (std::array<bool, 9>{true, false, true, false, true, false, true, false, true}));
    EXPECT_EQ(store.read(qldesk::last_file_key), "C:\\\u30D7\u30ED\u30B0\u30E9\u30E0\\a.bas");
    RegDeleteTreeW(HKEY_CURRENT_USER, key);
}

}  // namespace
