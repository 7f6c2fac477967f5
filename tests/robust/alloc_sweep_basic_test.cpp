// Every allocation of BASIC runs fails in turn (sweep.h): preparation and
// execution of programs that use every statement, host statements that
// evaluate, assign and run nested programs.
#include "allocation_sweep.h"

namespace {

using namespace quill_sweep;

// ---- BASIC ---------------------------------------------------------------------------

// A host for the BASIC scenarios: print evaluates its argument with Quill_n
// (a long argument needs the heap), make assigns through Quill_substitution,
// and nest runs its quoted argument as a nested program.
struct BasicHost {
    Quill_program program{};
    std::vector<Quill_user_statement> statements;
    std::string source;
    intptr_t handler_code = 0;  // the last failure a handler passed on

    static intptr_t pass(void* data, intptr_t code) {
        if (code != 0) static_cast<BasicHost*>(data)->handler_code = code;
        return code;
    }
    static intptr_t QUILL_CALL print(Quill_context* context, char* args, uintptr_t length, void* data) {
        return pass(data, Quill_n(context, args, static_cast<intptr_t>(length)));
    }
    static intptr_t QUILL_CALL make(Quill_context* context, char* args, uintptr_t, void* data) {
        return pass(data, Quill_substitution(context, args, 1, nullptr, nullptr, nullptr));
    }
    static intptr_t QUILL_CALL nest(Quill_context* context, char* args, uintptr_t, void* data) {
        auto* host = static_cast<BasicHost*>(data);
        char text[200];
        Quill_stringcopy(text, args, sizeof text);
        Quill_program nested = host->program;
        nested.source = text;
        nested.source_length = std::strlen(text);
        return pass(data, Quill_BASIC(context, &nested));
    }

    explicit BasicHost(const std::string& text, bool temporary, bool strip) : source(text) {
        statements = {{"print", 5, print, this}, {"make", 4, make, this}, {"nest", 4, nest, this}};
        program.source = source.c_str();
        program.source_length = source.size();
        program.if_stack_size = 4;
        program.for_stack_size = 4;
        program.gosub_stack_size = 4;
        program.temporary_variables = temporary;
        program.strip_expression_spaces = strip;
        program.check_duplicate_labels = 1;
        program.check_statement_names = 1;
        program.apply_random_seed = 1;
        program.statements = statements.data();
        program.statement_count = static_cast<intptr_t>(statements.size());
    }
};

// Uses every statement, with expressions long enough to need the heap.
const char* const every_statement = R"(# every statement of the language
rem comments, labels and data are prepared but not executed
total = 0 : dim v(4), w(2, 2) = (1, 2, 3, 4)
for i = 0 to 3 step 1
  if i = 1 then continue
  v(i) = i * 2
  if i = 3 then
    break
  else
    total = total + v(i)
  endif
next
if total > 100 then $done
on 1 goto first, second
$first
total = -1
$second
gosub sub : on 0 gosub sub
read d1, d2 : skip 1 : read d3 : restore table : read d4
@print total + v(2) + w(1, 1) + d1 + d2 + d3 + d4 + fresh                                                                                                                                  + 0
@make made = d4 * 2
@nest "inner = 1 : for k = 1 to 2 : next : @print inner"
end total < 0
$done
end
$sub
fresh = 1
return
$table
data 1, 2, 3, 4
)";

void basic_scenario(const std::string& name, const std::string& text, bool temporary, bool strip) {
    // The host lives across the calls of the sweep: one per call keeps it simple.
    auto host = std::make_shared<std::unique_ptr<BasicHost>>();
    sweep({name, populated,
           [host, text, temporary, strip](Quill_context* context) {
               *host = std::make_unique<BasicHost>(text, temporary, strip);
               BasicHost& h = **host;
               const intptr_t code = Quill_BASIC(context, &h.program);
               // An assignment or declaration that cannot create its name
               // fails with its wrapper code and -6 inside; -100 comes with
               // no inner code. A handler's code passes through as it is.
               if (code != h.handler_code && (code == -207 || code == -208 || code == -202)) {
                   EXPECT_EQ(h.program.error_inner, -6) << "code " << code;
               } else if (code != h.handler_code && code == -100) {
                   EXPECT_EQ(h.program.error_inner, 0);
               }
               if (code != 0) {
                   EXPECT_TRUE(h.program.error_line >= 1 || h.program.error_line == -1);
               }
               return code;
           },
           0, {-100, -207, -208, -202, -6}, TableRule::progress});
}

TEST(AllocationSweep, BasicProgramWithEveryStatement) {
    basic_scenario("Quill_BASIC, every statement", every_statement, false, false);
    basic_scenario("Quill_BASIC, every statement, temporary, stripped", every_statement, true, true);
}

}  // namespace
