// dynamic_load_test.cpp - the DLL as a foreign Windows host meets it: found by
// name with LoadLibrary, every export found by its Windows name with
// GetProcAddress (decorated stdcall names in the 32-bit DLL), and a few calls
// made through those addresses only. No import library is involved.
#include <gtest/gtest.h>

#include <windows.h>

#include <cfenv>
#include <cstring>
#include <string>
#include <xmmintrin.h>

#include "export_table.h"
#include "quill.h"

namespace {

std::string windows_name(const quill::ExportEntry& entry) {
    std::string name(entry.name);
    if (sizeof(void*) == 4) return "_" + name + "@" + std::to_string(entry.argument_bytes);
    return name;
}

class LoadedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryA(QUILL_DLL_NAME);
        ASSERT_NE(module_, nullptr) << QUILL_DLL_NAME << " not found, error " << GetLastError();
    }
    void TearDown() override {
        if (module_ != nullptr) FreeLibrary(module_);
    }

    // The export with the table's name, as the function type of quill.h.
    template <typename Function>
    Function* find(std::string_view quill_name) {
        for (const quill::ExportEntry& entry : quill::export_table)
            if (entry.name == quill_name)
                return reinterpret_cast<Function*>(
                    reinterpret_cast<void*>(GetProcAddress(module_, windows_name(entry).c_str())));
        ADD_FAILURE() << quill_name << " is not in the export table";
        return nullptr;
    }

    HMODULE module_ = nullptr;
};

TEST_F(LoadedLibrary, EveryExportIsFoundByItsWindowsName) {
    for (const quill::ExportEntry& entry : quill::export_table) {
        EXPECT_NE(GetProcAddress(module_, windows_name(entry).c_str()), nullptr) << windows_name(entry);
        // The 32-bit DLL answers to the decorated name only.
        if (sizeof(void*) == 4) {
            EXPECT_EQ(GetProcAddress(module_, std::string(entry.name).c_str()), nullptr) << entry.name;
        }
    }
}

double QUILL_CALL twice(double* arg_values, intptr_t, intptr_t*, intptr_t user_data) {
    return arg_values[0] * 2 + static_cast<double>(user_data);
}

struct Printed {
    std::string text;
};

intptr_t QUILL_CALL collect(Quill_context*, char* args, uintptr_t, void* handler_data) {
    static_cast<Printed*>(handler_data)->text += args;
    static_cast<Printed*>(handler_data)->text += '|';
    return 0;
}

TEST_F(LoadedLibrary, AHostEvaluatesRegistersAndRunsThroughTheExports) {
    auto init = find<decltype(Quill_init)>("Quill_init");
    auto term = find<decltype(Quill_term)>("Quill_term");
    auto evaluate = find<decltype(Quill)>("Quill");
    auto setfunc = find<decltype(Quill_setfunc)>("Quill_setfunc");
    auto run = find<decltype(Quill_BASIC)>("Quill_BASIC");
    auto search_param = find<decltype(Quill_search_param)>("Quill_search_param");
    auto getversion = find<decltype(Quill_getversion)>("Quill_getversion");
    ASSERT_TRUE(init && term && evaluate && setfunc && run && search_param && getversion);

    Quill_version version{};
    getversion(&version);
    EXPECT_EQ(version.major, 3);
    EXPECT_EQ(version.minor, 9);
    EXPECT_EQ(version.revision, 5);
    EXPECT_STREQ(version.text, sizeof(void*) == 8 ? "3.9.5 x64" : "3.9.5");

    static Quill_context context;
    ASSERT_EQ(init(&context), 1);
    context.expr_text = "2^10 + sqrt(16)";
    EXPECT_EQ(evaluate(&context), 0);
    EXPECT_EQ(context.result, 1028.0);

    // A host function called back through the calling convention of the build.
    EXPECT_EQ(setfunc(&context, "twice", 1, twice, 1000), 1);
    context.expr_text = "twice(21)";
    EXPECT_EQ(evaluate(&context), 0);
    EXPECT_EQ(context.result, 1042.0);

    // A program with a host statement, and a variable it leaves behind.
    static const char source[] = "s = 0\nfor i = 1 to 4\n s = s + i\nnext\n@out s is done\n";
    Printed printed;
    Quill_user_statement out{"out", 3, collect, &printed};
    Quill_program program{};
    program.source = source;
    program.source_length = sizeof source - 1;
    program.if_stack_size = program.for_stack_size = program.gosub_stack_size = 16;
    program.statements = &out;
    program.statement_count = 1;
    EXPECT_EQ(run(&context, &program), 0);
    EXPECT_EQ(printed.text, "s is done|");
    Quill_varinfo info{};
    EXPECT_EQ(search_param(&context, "s", &info), 1);
    ASSERT_NE(info.values, nullptr);
    EXPECT_EQ(info.values[0], 10.0);

    term(&context);
}

// Quill_fpreset puts back round-to-nearest after a host changed the rounding,
// in the SSE unit where the library computes its doubles.
TEST_F(LoadedLibrary, FpresetRestoresTheDefaultRounding) {
    auto fpreset = find<decltype(Quill_fpreset)>("Quill_fpreset");
    ASSERT_NE(fpreset, nullptr);
    volatile double one = 1.0, three = 3.0;
    const double nearest = one / three;
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    ASSERT_NE(one / three, nearest);
    fpreset();
    EXPECT_EQ(_mm_getcsr() & 0x6000u, 0u);
    EXPECT_EQ(one / three, nearest);
    std::fesetround(FE_TONEAREST);
}

}  // namespace
