// stop_request.cpp - check_stop, the one poll callback of every host.

#include "stop_request.h"

#include "run_session.h"

namespace quill::host {

intptr_t QUILL_CALL check_stop(Quill_context*, void* host_data) {
    return static_cast<const RunSession*>(host_data)->stop_set() ? stop_requested : 0;
}

}  // namespace quill::host
