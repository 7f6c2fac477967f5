// stream.h - a prepared program as one instruction stream.
//
// The statements that may run more than once are laid out one after the
// other as instructions: their compiled expressions, copied in, and the
// statements' own work (an assignment's store, an if's jump, a for's start
// and a next's step and test, goto, gosub, return, read, restore, end) as
// instructions of the same stream, jumping straight to each other; with a
// poll callback, each statement's instructions begin with the poll. Names
// are looked up for the whole program at once (compiled/binding.h), and
// again only when a table has changed shape, the host has changed
// paren_limit or the rounding mode, or another context record was copied
// into this one.
//
// Everything else runs as it always has, statement by statement (run.cpp):
// a statement that the stream does not hold (a host statement, dim, on,
// skip, continue, a loop head, a text that has no compiled form, an
// assignment when the host watches assignments), one whose names are
// missing or of another kind now, and any statement whose instructions meet something they do not cover (a value
// that is not finite, an index out of range, a full gosub stack) before
// they have changed anything: the statement is then run again as a record,
// which gives exactly the value, error and line it always gave. The context
// fields that an evaluation leaves (expr_text, cursor, paren_depth, result)
// are written when the stream hands over to the host or to a record, as the
// last statement that evaluated left them.
#pragma once

#include <cstdint>

#include "basic/basic.h"
#include "compiled/binding.h"
#include "compiled/expression.h"
#include "compiled/instructions.h"

namespace quill::basic {

// What a stream's names were found under; they serve while all of it holds.
struct Binding {
    NameBinding names;
    intptr_t limit;         // paren_limit
    bool rounding_matters;  // whether any form's constants were rounded
    unsigned rounding;      // and the mode they were rounded under
};

struct Stream {
    Instruction* ops;
    intptr_t* pc_of;  // each statement's first instruction, and Code::finish's at stmt_count
    // The names: where each is written in its statement's compiled form, and
    // the entry found for it (null while it cannot serve that statement).
    NameReference** names;
    const Quill_entry** found;
    intptr_t* first_name;  // each statement's first name, and the count at stmt_count
    // Each statement's first code when its names are found; Code::record for
    // statements that always run as records, stop for those without
    // instructions of their own (labels, data, endif without a poll).
    Code* first_code;
    // Where each statement's evaluation leaves the context's expr_text and
    // cursor (statements with a compiled form).
    TextLeft* left;

    // What the names were found under.
    Binding bound;
    // Finding every name again costs as much as the program is long; a
    // program that changes its tables as often as it runs statements runs
    // as records once this is spent.
    intptr_t bind_budget;
    bool on;
};

// Builds the stream of a prepared and resolved program into the run's
// memory, or leaves run.stream null when the program has nothing the
// stream would run faster (it then runs as records, exactly as well).
// Returns 0, or -100 when memory runs out, as preparation does.
intptr_t build_stream(Quill_run& run);

// Whether the programs this thread runs go through the stream (they do
// unless told otherwise). Tests and the differential fuzz target run one
// program both ways and compare everything a host can see.
void set_stream_enabled(bool enabled);

// How many times this thread's runs have entered a stream: tests make sure
// that the stream they compare with the records did run.
uintptr_t stream_runs();

// Whether the stream runs statement index, finding the names again first if
// they may have moved.
bool stream_takes(Quill_run& run, Stream& stream, intptr_t index);

// A cheap first test for the record loop: whether the stream holds
// statement index at all.
inline bool stream_may_take(const Stream& stream, intptr_t index) {
    return stream.on && stream.first_code[index] != Code::record;
}

enum class StreamEnd { finished, leave, failed };

struct StreamExit {
    intptr_t statement;  // leave: where the records go on; failed: the statement that failed
    bool polled;         // leave: the host has been polled for that statement already
    intptr_t result;     // failed: the poll's code
};

// Runs the stream from statement index (stream_takes said yes) until the
// program ends, a statement must run as a record, or the poll stops it.
StreamEnd run_stream(Quill_run& run, Stream& stream, intptr_t index, StreamExit& exit);

}  // namespace quill::basic
