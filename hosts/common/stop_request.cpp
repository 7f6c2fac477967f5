// stop_request.cpp - check_stop, the one poll callback of every host.

#include "stop_request.h"

#include "event.h"

namespace quill::host {

intptr_t QUILL_CALL check_stop(Quill_context*, void* host_data) {
    return static_cast<const quill::platform::Event*>(host_data)->is_set() ? stop_requested : 0;
}

}  // namespace quill::host
