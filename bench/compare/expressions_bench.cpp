// expressions_bench.cpp - expression text to value: Quill beside muparser and
// Lua, in one run on one machine.
//
// Every engine gets the same set of realistic texts, each written in its own
// syntax, and turns each text into a value from scratch every time: Quill
// evaluates the text, muparser sets the expression and evaluates it (which
// parses it), Lua loads the chunk "return <text>" and calls it. muparser's
// evaluation of an already parsed expression is measured as the bytecode
// reference. Before anything is timed, every engine's values are checked
// against Quill's, so no engine is timed producing an error.
//
// Quill keeps the compiled form of a text it has seen again, so the same
// text evaluated over and over (quill) is a different case from a text seen
// once (quill_once, which cycles through a thousand variants of each text
// that differ only in trailing white space). The repeated case is compared
// with muparser's bytecode and with Lua calling a chunk loaded once.
//
// compare_expressions --count LABEL quill|quill_once N evaluates one text N
// times the benchmark's way and nothing else, for instruction counts under
// callgrind (report.py instructions), which a shared machine cannot blur.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <muParser.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "quill.h"

namespace {

constexpr double x_value = 1.25;
constexpr double y_value = 2.5;
constexpr double r_value = 0.75;
constexpr double pi_value = 3.141592653589793;

struct Expression {
    const char* label;
    const char* quill;
    const char* muparser;  // null: the same text as Quill's
    const char* lua;       // null: the same text as Quill's
};

// Quill's ^ runs left to right and muparser's right to left, and they read
// -2^2 differently, so no text chains powers or signs a power. Radix
// literals that a peer cannot write are given to it in decimal.
const Expression expressions[] = {
    {"precedence", "1+2*3-4/2+7*8-9/3*2", nullptr, nullptr},
    {"parentheses", "((1.5+2.25)*(3-0.5))/((4+5)*(6-7.5))+(2*(3+(4*(5-1))))", nullptr, nullptr},
    {"functions", "sin(x)*cos(y)+sqrt(x*x+y*y)", nullptr, nullptr},
    {"variables", "2*pi*r*r+0.5*x*y-3.75e-1", nullptr, nullptr},
    {"radixes", "0FFh+101b*2+17o-99d/3+1E2", "255+5*2+15-99/3+1E2", "0xFF+5*2+15-99/3+1E2"},
    {"mixed", "abs(x-y)/max(x,y)+exp(-x)*ln(y+1)-min(r,2)", nullptr, nullptr},
    {"polynomial", "(x*x*x-3*x*y+2*y*y)/(1+x*x+y*y)+atan(y/x)*180/pi", nullptr, nullptr},
};
constexpr size_t expression_count = sizeof expressions / sizeof expressions[0];

const char* muparser_text(const Expression& e) { return e.muparser != nullptr ? e.muparser : e.quill; }
std::string lua_chunk(const Expression& e) { return std::string("return ") + (e.lua != nullptr ? e.lua : e.quill); }

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "expressions_bench: %s\n", message.c_str());
    std::exit(1);
}

// ---- Quill ------------------------------------------------------------------

struct QuillEngine {
    Quill_context context{};

    QuillEngine() {
        if (Quill_init(&context) != 1) fail("Quill_init failed");
        set("x", x_value);
        set("y", y_value);
        set("r", r_value);
    }
    ~QuillEngine() { Quill_term(&context); }

    void set(const char* name, double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%s=%.17g", name, value);
        if (Quill_substitution(&context, text, 0, nullptr, nullptr, nullptr) != 0)
            fail(std::string("cannot create the variable ") + name);
    }

    double evaluate(const char* text) {
        context.expr_text = text;
        intptr_t code = Quill(&context);
        if (code != 0) fail(std::string("Quill gives code ") + std::to_string(code) + " for " + text);
        return context.result;
    }
};

// ---- muparser ---------------------------------------------------------------

struct MuparserEngine {
    double x = x_value, y = y_value, r = r_value;

    void define(mu::Parser& parser) {
        parser.DefineVar("x", &x);
        parser.DefineVar("y", &y);
        parser.DefineVar("r", &r);
        // muparser's own _pi has only 13 digits; give it the full constant.
        parser.DefineConst("pi", pi_value);
    }
};

// ---- Lua --------------------------------------------------------------------

struct LuaEngine {
    lua_State* state = luaL_newstate();

    LuaEngine() {
        if (state == nullptr) fail("luaL_newstate failed");
        luaL_openlibs(state);
        // The math library under the names the expressions use, like the
        // built-in functions of the other engines.
        const char* setup =
            "x, y, r = ...; pi = math.pi; sin = math.sin; cos = math.cos; sqrt = math.sqrt; "
            "abs = math.abs; max = math.max; min = math.min; exp = math.exp; ln = math.log; atan = math.atan";
        if (luaL_loadstring(state, setup) != LUA_OK) fail(lua_tostring(state, -1));
        lua_pushnumber(state, x_value);
        lua_pushnumber(state, y_value);
        lua_pushnumber(state, r_value);
        if (lua_pcall(state, 3, 0, 0) != LUA_OK) fail(lua_tostring(state, -1));
    }
    ~LuaEngine() { lua_close(state); }

    double evaluate(const char* chunk) {
        if (luaL_loadstring(state, chunk) != LUA_OK || lua_pcall(state, 0, 1, 0) != LUA_OK)
            fail(std::string("Lua: ") + lua_tostring(state, -1));
        double value = lua_tonumber(state, -1);
        lua_pop(state, 1);
        return value;
    }
};

// ---- Agreement check ----------------------------------------------------------

bool same_value(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::fmax(1.0, std::fabs(a)); }

void check_engines_agree() {
    QuillEngine quill;
    MuparserEngine mu_engine;
    LuaEngine lua;
    for (const Expression& e : expressions) {
        double expected = quill.evaluate(e.quill);
        mu::Parser parser;
        mu_engine.define(parser);
        double mu_value = 0.0;
        try {
            parser.SetExpr(muparser_text(e));
            mu_value = parser.Eval();
        } catch (mu::Parser::exception_type& error) {
            fail(std::string("muparser: ") + error.GetMsg() + " in " + muparser_text(e));
        }
        double lua_value = lua.evaluate(lua_chunk(e).c_str());
        if (!same_value(expected, mu_value) || !same_value(expected, lua_value)) {
            char line[256];
            std::snprintf(line, sizeof line, "%s: Quill %.17g, muparser %.17g, Lua %.17g", e.label, expected,
                          mu_value, lua_value);
            fail(line);
        }
    }
}

// ---- Benchmarks ----------------------------------------------------------------
// Each benchmark turns every text of its selection into a value once per
// iteration; items are evaluations, so the reported rate is per evaluation.

std::vector<size_t> selection(long index) {
    std::vector<size_t> chosen;
    if (index < 0) {
        for (size_t i = 0; i < expression_count; ++i) chosen.push_back(i);
    } else {
        chosen.push_back(static_cast<size_t>(index));
    }
    return chosen;
}

void quill_text_to_value(benchmark::State& state, long index) {
    QuillEngine engine;
    std::vector<const char*> texts;
    for (size_t i : selection(index)) texts.push_back(expressions[i].quill);
    for (auto _ : state) {
        for (const char* text : texts) {
            engine.context.expr_text = text;
            benchmark::DoNotOptimize(Quill(&engine.context));
            benchmark::DoNotOptimize(engine.context.result);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

// A thousand texts for each one of the selection, each seen once per
// thousand evaluations: far more than Quill remembers, so every evaluation
// reads its text as the first sighting of a text does. The variants differ
// in ten bytes of trailing spaces and tabs, the same reading work for each.
constexpr unsigned once_variants = 1024;

std::vector<std::string> once_texts(long index) {
    std::vector<std::string> texts;
    for (unsigned variant = 0; variant < once_variants; ++variant) {
        for (size_t i : selection(index)) {
            std::string text = expressions[i].quill;
            for (unsigned bit = 0; bit < 10; ++bit) text += (variant >> bit) & 1 ? '\t' : ' ';
            texts.push_back(std::move(text));
        }
    }
    return texts;
}

void quill_once(benchmark::State& state, long index) {
    QuillEngine engine;
    const std::vector<std::string> texts = once_texts(index);
    const size_t per_iteration = selection(index).size();
    size_t next = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < per_iteration; ++k) {
            engine.context.expr_text = texts[next].c_str();
            benchmark::DoNotOptimize(Quill(&engine.context));
            benchmark::DoNotOptimize(engine.context.result);
            if (++next == texts.size()) next = 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(per_iteration));
}

void muparser_text_to_value(benchmark::State& state, long index) {
    MuparserEngine engine;
    mu::Parser parser;
    engine.define(parser);
    std::vector<std::string> texts;
    for (size_t i : selection(index)) texts.emplace_back(muparser_text(expressions[i]));
    for (auto _ : state) {
        for (const std::string& text : texts) {
            parser.SetExpr(text);
            benchmark::DoNotOptimize(parser.Eval());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

void muparser_bytecode(benchmark::State& state, long index) {
    MuparserEngine engine;
    std::vector<std::unique_ptr<mu::Parser>> parsers;
    for (size_t i : selection(index)) {
        parsers.push_back(std::make_unique<mu::Parser>());
        engine.define(*parsers.back());
        parsers.back()->SetExpr(muparser_text(expressions[i]));
        parsers.back()->Eval();  // parses once; later calls run the bytecode
    }
    for (auto _ : state) {
        for (auto& parser : parsers) benchmark::DoNotOptimize(parser->Eval());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(parsers.size()));
}

void lua_text_to_value(benchmark::State& state, long index) {
    LuaEngine engine;
    std::vector<std::string> chunks;
    for (size_t i : selection(index)) chunks.push_back(lua_chunk(expressions[i]));
    for (auto _ : state) {
        for (const std::string& chunk : chunks) {
            luaL_loadstring(engine.state, chunk.c_str());
            lua_pcall(engine.state, 0, 1, 0);
            benchmark::DoNotOptimize(lua_tonumber(engine.state, -1));
            lua_pop(engine.state, 1);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(chunks.size()));
}

void lua_loaded(benchmark::State& state, long index) {
    LuaEngine engine;
    std::vector<int> chunks;  // registry references of the loaded functions
    for (size_t i : selection(index)) {
        if (luaL_loadstring(engine.state, lua_chunk(expressions[i]).c_str()) != LUA_OK)
            fail(lua_tostring(engine.state, -1));
        chunks.push_back(luaL_ref(engine.state, LUA_REGISTRYINDEX));
    }
    for (auto _ : state) {
        for (int chunk : chunks) {
            lua_rawgeti(engine.state, LUA_REGISTRYINDEX, chunk);
            lua_pcall(engine.state, 0, 1, 0);
            benchmark::DoNotOptimize(lua_tonumber(engine.state, -1));
            lua_pop(engine.state, 1);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(chunks.size()));
}

struct Engine {
    const char* name;
    void (*run)(benchmark::State&, long);
};

const Engine engines[] = {
    {"quill", quill_text_to_value},
    {"quill_once", quill_once},
    {"muparser", muparser_text_to_value},
    {"lua", lua_text_to_value},
    {"muparser_bytecode", muparser_bytecode},
    {"lua_loaded", lua_loaded},
};

void register_benchmarks() {
    // Names: set/<engine> for the whole set, text/<label>/<engine> for one text.
    for (const Engine& engine : engines)
        benchmark::RegisterBenchmark((std::string("set/") + engine.name).c_str(), engine.run, -1L);
    for (size_t i = 0; i < expression_count; ++i)
        for (const Engine& engine : engines)
            benchmark::RegisterBenchmark(
                (std::string("text/") + expressions[i].label + "/" + engine.name).c_str(), engine.run,
                static_cast<long>(i));
}

}  // namespace

// The --count mode: N evaluations of one text, again or once.
int count_evaluations(const char* label, const char* how, long n) {
    long index = -1;
    for (size_t i = 0; i < expression_count; ++i)
        if (std::strcmp(expressions[i].label, label) == 0) index = static_cast<long>(i);
    const bool once = std::strcmp(how, "quill_once") == 0;
    if (index < 0 || (!once && std::strcmp(how, "quill") != 0) || n < 1) {
        std::fprintf(stderr, "usage: compare_expressions --count LABEL quill|quill_once N\n");
        return 2;
    }
    QuillEngine engine;
    const std::vector<std::string> texts = once ? once_texts(index) : std::vector<std::string>{expressions[index].quill};
    double sum = 0.0;
    for (long k = 0; k < n; ++k) sum += engine.evaluate(texts[static_cast<size_t>(k) % texts.size()].c_str());
    std::printf("%.17g\n", sum);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--count") == 0) return count_evaluations(argv[2], argv[3], std::atol(argv[4]));
    check_engines_agree();
    register_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
