// print_statement.cpp - the print statement of qlrun: its items go straight
// to a file descriptor, unbuffered, so everything printed is out
// before the next statement runs, even if the program is then interrupted.

#include "print_statement.h"

#include "print_items.h"
#include "standard_streams.h"

namespace qlrun {
namespace {

class DescriptorSink final : public quill::host::ByteSink {
public:
    explicit DescriptorSink(int descriptor) : descriptor_(descriptor) {}

    // Failed writes are not reported: a program keeps running when nobody
    // reads its output.
    void write(const char* bytes, size_t count) override {
        quill::platform::write_all(descriptor_, bytes, count);
    }

private:
    int descriptor_;
};

}  // namespace

intptr_t QUILL_CALL print_statement(Quill_context* context, char* args, uintptr_t,
                                    void* handler_data) {
    DescriptorSink sink(static_cast<int>(reinterpret_cast<intptr_t>(handler_data)));
    return quill::host::print_items(context, args, sink);
}

}  // namespace qlrun
