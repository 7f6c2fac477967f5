// plotter.cpp - evaluates one formula of x for evenly spaced values of x and
// prints a table with a bar for each value:
//
//     plotter "sin(x)" 0 6.3 10
//
// The formula is read once per row; only the value of x changes between rows.
#include <quill.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One context for the life of the object.
class Calculator {
public:
    Calculator() : ready_(Quill_init(&context_) == 1) {}
    ~Calculator() { Quill_term(&context_); }
    Calculator(const Calculator&) = delete;
    Calculator& operator=(const Calculator&) = delete;

    bool ready() const { return ready_; }

    // A scalar the formula can read; the host writes it through the pointer.
    // Evaluating adds no names, so the pointer stays good while only
    // formulas are evaluated.
    double* new_variable(const char* name) {
        Quill_varinfo info{};
        std::snprintf(info.name, sizeof info.name, "%s", name);
        if (Quill_new_param(&context_, &info) != 1) return nullptr;
        Quill_search_param(&context_, name, &info);
        return info.values;
    }

    // The value of text, or the result code why there is none.
    std::optional<double> evaluate(std::string_view text, intptr_t& code) {
        code = Quill_n(&context_, text.data(), static_cast<intptr_t>(text.size()));
        if (code != QUILL_OK) return std::nullopt;
        return context_.result;
    }

private:
    Quill_context context_{};
    bool ready_;
};

std::string message_of(intptr_t code) {
    char message[256];
    Quill_get_message(code, message, sizeof message);
    return message;
}

struct Row {
    double x;
    std::optional<double> y;
    intptr_t code;
};

void print_table(std::string_view formula, const std::vector<Row>& rows) {
    double low = 0, high = 0;
    for (const Row& row : rows) {
        if (!row.y) continue;
        if (*row.y < low) low = *row.y;
        if (*row.y > high) high = *row.y;
    }
    const int width = 40;
    const double scale = high > low ? width / (high - low) : 0;
    const int zero = static_cast<int>((0 - low) * scale + 0.5);
    std::printf("%10s | %-12.*s |\n", "x", static_cast<int>(formula.size()), formula.data());
    for (const Row& row : rows) {
        if (!row.y) {
            std::printf("%10.4g | error %d: %s\n", row.x, static_cast<int>(row.code),
                        message_of(row.code).c_str());
            continue;
        }
        // The bar runs from the zero column to the value's column.
        int at = static_cast<int>((*row.y - low) * scale + 0.5);
        std::string bar(width + 1, ' ');
        for (int column = std::min(at, zero); column <= std::max(at, zero); ++column)
            bar[column] = '#';
        bar[zero] = '|';
        bar.erase(bar.find_last_not_of(' ') + 1);
        std::printf("%10.4g | %12.6g | %s\n", row.x, *row.y, bar.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: plotter FORMULA FROM TO STEPS\n");
        return 2;
    }
    const std::string_view formula = argv[1];
    const double from = std::atof(argv[2]), to = std::atof(argv[3]);
    const int steps = std::atoi(argv[4]);
    if (steps < 1) {
        std::fprintf(stderr, "plotter: STEPS must be at least 1\n");
        return 2;
    }

    Calculator calculator;
    double* x = calculator.ready() ? calculator.new_variable("x") : nullptr;
    if (x == nullptr) {
        std::fprintf(stderr, "plotter: cannot set up the calculator\n");
        return 1;
    }
    std::vector<Row> rows;
    for (int step = 0; step <= steps; ++step) {
        Row row{from + (to - from) * step / steps, std::nullopt, 0};
        *x = row.x;
        row.y = calculator.evaluate(formula, row.code);
        rows.push_back(row);
    }
    print_table(formula, rows);
    return 0;
}
