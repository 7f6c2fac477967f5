/* dialog_ids.h - the ids of dialog 101 and its controls, in plain C so that
   the resource script (windres) reads them as the dialogs of both layers do. */
#pragma once

#define JOTTER_DIALOG 101
#define JOTTER_SOURCE 1000
#define JOTTER_OUTPUT 1001
#define JOTTER_RUN 1002
#define JOTTER_STOP 1003
