// Data statements and dim: the program-wide data list, read into scalars
// and array elements, restore, skip, and dim through the array declarations.

#include <string>

#include "basic_host.h"
#include "name_table.h"

using basic_test::BasicHost;
using basic_test::Case;
using basic_test::Outcome;
using basic_test::run_cases;

TEST(Data, ItemsComeFromEveryDataStatementInProgramOrder) {
    // Data statements join one list wherever they stand: inside an if that never runs (giving
    // 1,2,3) or inside a subroutine. An empty item between commas reads as 0. A trailing comma or
    // an empty data statement makes a later read fail with -131 on the read's line. A read with no
    // targets reads nothing.
    run_cases({
        {"read a, b, c\n@print a, b, c\nend\ndata 1, 2\nif 0 then\ndata 3\nendif", "1,2,3", 0, -1, 0},
        {"gosub s\nread a, b\n@print a, b\nend\n$s\ndata 4\nreturn\ndata 5", "4,5", 0, -1, 0},
        // Items are evaluated when they are read.
        {"x = 5\nread a\nx = 7\nread b\n@print a, b\ndata x, x * 2", "5,14", 0, -1, 0},
        // Commas inside parentheses or character constants do not split items.
        {"dim m(3, 3)\nm(1, 2) = 7\nread a, b\n@print a, b\ndata m(1, 2), ','", "7,44", 0, -1, 0},
        // A colon ends the data statement.
        {"data 1: @print 2\nread a\n@print a", "2 1", 0, -1, 0},
        {"data 1,,3\nread a, b, c\n@print a, b, c", "1,0,3", 0, -1, 0},
        {"data 1, 2,\nread a, b, c", "", -131, 2, 0},
        {"data\nread a", "", -131, 2, 0},
        {"read\n@print 1", "1", 0, -1, 0},
    });
}

TEST(Data, ReadTargets) {
    // 33 characters is the longest name a read target takes. 34 fails with -29 on the read line,
    // as does a name starting with a digit or an expression.
    std::string longest(33, 'v'), too_long(34, 'v');
    std::string longest_ok = "read " + longest + "\n@print " + longest + "\ndata 3";
    std::string too_long_fails = "read " + too_long + "\ndata 3";
    // On a one-dimensional array a second index is ignored, so a(1, 99) stores into a(1). Indexes
    // run from 0 to the size minus 1: a(2) and a(-1) fail with -20. A two-dimensional array needs
    // both indexes (-8). A failing index reports its own code (-2), while a failing item is
    // wrapped in -211.
    run_cases({
        {"read a\n@print a\ndata 2", "2", 0, -1, 0},
        {"dim a(3)\nread a(2), a(0)\n@print a(0), a(1), a(2)\ndata 4, 5", "5,0,4", 0, -1, 0},
        {"dim m(2, 3)\nread m(1, 2)\n@print m(1, 2)\ndata 9", "9", 0, -1, 0},
        {"dim a(3)\nread a(1, 99)\n@print a(1)\ndata 6", "6", 0, -1, 0},
        {longest_ok.c_str(), "3", 0, -1, 0},
        {too_long_fails.c_str(), "", -29, 1, 0},
        {"read 1a\ndata 1", "", -29, 1, 0},
        {"read a + b\ndata 1, 2", "", -29, 1, 0},
        {"read missing(1)\ndata 1", "", -130, 1, 0},
        {"read a,\ndata 1, 2", "", -130, 1, 0},
        {"dim a(2)\nread a\ndata 1", "", -22, 2, 0},
        {"dim a(2)\nread a(1\ndata 1", "", -23, 2, 0},
        {"dim a(2)\nread a(2)\ndata 1", "", -20, 2, 0},
        {"dim a(2)\nread a(-1)\ndata 1", "", -20, 2, 0},
        {"dim m(2, 3)\nread m(1)\ndata 1", "", -8, 2, 0},
        {"dim m(2, 3)\nread m(1, 3)\ndata 1", "", -20, 2, 0},
        // A failing index is reported unwrapped.
        {"dim a(2)\nread a(1/0)\ndata 1", "", -2, 2, 0},
        {"read a\ndata 1/0", "", -211, 1, -2},
        {"read if\ndata 1", "", -6, 1, 0},
    });
}

TEST(Data, ReadStoresTwoDimensionalElementsFirstIndexFastest) {
    BasicHost host;
    ASSERT_EQ(host.run("dim m(2, 3)\nread m(1, 2)\ndata 9").code, 0);
    Quill_entry* m = quill::find_name(host.context(), "m");
    ASSERT_NE(m, nullptr);
    // With m(2, 3), element (1, 2) lies at offset 1 + 2 * 2 = 5: the first index counts single
    // places and the second counts steps of the first dimension, 2.
    EXPECT_EQ(m->payload.array.data[1 + 2 * 2], 9.0);
}

TEST(Data, ReadRefusesFunctionsAndConstants) {
    BasicHost host;
    // The constant is inserted straight into the table with ATTR_CONSTANT. Reading into it fails
    // with -28 on the read line.
    Quill_entry constant{};
    std::snprintf(constant.name, sizeof constant.name, "k");
    constant.attr = ATTR_CONSTANT;
    constant.payload.value = 1.0;
    ASSERT_EQ(quill::insert_entry(host.context(), constant), quill::INSERT_DONE);
    EXPECT_EQ(host.run("read k\ndata 2"), (Outcome{-28, 1, 0, ""}));
}

TEST(Data, RestoreAndSkipMoveTheDataPointer) {
    // restore with a label goes to the first item of the next data statement after that label, in
    // any case and with or without $. A label with no data after it, an unknown label, or a
    // restore in a program without data fails with -132. skip moves by the truncated count: 1.9
    // moves one, no argument moves one, -2 goes back two. Landing on or past either end fails with
    // -131 on the skip's line.
    run_cases({
        {"read a\nrestore\nread b\n@print a, b\ndata 1", "1,1", 0, -1, 0},
        {"read a\nrestore l\nread b\n@print a, b\ndata 1\n$l\n@print 0\ndata 2", "1,2 0", 0, -1, 0},
        {"restore $L\nread a\n@print a\ndata 1\n$l\ndata 2", "2", 0, -1, 0},
        // Several labels before one data statement all lead to its first item.
        {"restore a\nread x\nrestore b\nread y\n@print x, y\ndata 1\n$a\n$b\n@print 0\ndata 2, 3", "2,2 0", 0, -1, 0},
        {"restore l\n$l", "", -132, 1, 0},
        {"data 1\n$l\nrestore l", "", -132, 3, 0},
        {"@print 1\nrestore", "", -132, 2, 0},
        {"restore nowhere\ndata 1", "", -132, 1, 0},
        {"restore a-b", "", -104, 1, 0},
        {"data 1, 2, 3\nread a, b\nskip -2\nread c\n@print c", "1", 0, -1, 0},
        {"data 1, 2, 3\nskip\nread a\n@print a", "2", 0, -1, 0},
        {"data 1, 2, 3\nskip 0\nread a\nskip 1.9\nread b\n@print a, b", "1,3", 0, -1, 0},
        // Landing exactly on the end fails too.
        {"data 1, 2, 3\nread a, b\nskip 1", "", -131, 3, 0},
        {"read a\nskip -2\ndata 1, 2", "", -131, 2, 0},
        {"skip 0", "", -131, 1, 0},
        {"skip missing\ndata 1", "", -212, 1, -21},
    });
}

TEST(Data, DimDeclaresArrays) {
    // dim failures are wrapped in -208 with the table's own code inside: size 0 gives -6, and
    // declaring an existing array again gives -30.
    run_cases({
        {"dim a ( 3 ) , b(2 , 2)\na(2) = 1\nb(1, 1) = 2\n@print a(2), b(1, 1)", "1,2", 0, -1, 0},
        {"dim c(2) = (4, 5): @print c(1)", "5", 0, -1, 0},
        {"dim a(0)", "", -208, 1, -6},
        {"dim a(2)\ndim a(3)", "", -208, 2, -30},
    });
}

TEST(Data, TemporaryVariablesMarkWhatTheProgramCreates) {
    BasicHost host;
    ASSERT_EQ(host.run("old = 1").code, 0);
    // From here on, names the program creates by read, dim, for or assignment get ATTR_TEMP. old,
    // made by the earlier run, keeps its attributes even though it is assigned again.
    host.program().temporary_variables = 1;
    ASSERT_EQ(host.run("old = 2\nread r\ndim d(2)\nfor f = 1 to 1\nnext\nx = 1\ndata 1").code, 0);
    for (const char* name : {"r", "d", "f", "x"}) {
        Quill_entry* entry = quill::find_name(host.context(), name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_TRUE(entry->attr & ATTR_TEMP) << name;
    }
    EXPECT_FALSE(quill::find_name(host.context(), "old")->attr & ATTR_TEMP);
    EXPECT_EQ(host.value("old"), 2.0);
}

namespace {

// zap() deletes the array arr of the context in its user data.
double QUILL_CALL zap(double*, intptr_t, intptr_t*, intptr_t user_data) {
    Quill_delete_param(reinterpret_cast<Quill_context*>(user_data), "arr");
    return 0.0;
}

}  // namespace

// A read whose index or item calls a host function that removes the target
// array fails as a missing target instead of touching the freed array.
TEST(Data, ReadIntoAnArrayThatAHostFunctionRemovedFails) {
    // In the first program zap runs inside the index, in the second inside the item. Either way
    // the read reports -6 on its own line, 2.
    for (const char* source : {"dim arr(3)\nread arr(zap())\ndata 1", "dim arr(3)\nread arr(1)\ndata zap()"}) {
        BasicHost host;
        // zap gets the host's context as user data, so it deletes arr from the same table the run
        // uses.
        ASSERT_EQ(Quill_setfunc(host.context(), "zap", 0, zap, reinterpret_cast<intptr_t>(host.context())), 1);
        Outcome outcome = host.run(source);
        EXPECT_EQ(outcome.code, -6) << source;
        EXPECT_EQ(outcome.line, 2) << source;
    }
}
