// resource.h - the ids of qldesk's dialogs and controls on Windows, shared
// by the resource script and the code that drives the dialogs.
#pragma once

#define IDD_MAIN 101
#define IDD_SETTINGS 102
#define IDD_VARIABLES 103

#define IDC_STATIC -1

// Dialog 101.
#define IDC_SETTINGS 1000
#define IDC_SOURCE_NAME 1001
#define IDC_BROWSE 1006
#define IDC_DELETE_VARIABLES 1017
#define IDC_LIST_VARIABLES 1018

// Dialog 102.
#define IDC_SEED 1001
#define IDC_IF_LIMIT 1002
#define IDC_FOR_LIMIT 1003
#define IDC_GOSUB_LIMIT 1004
#define IDC_PAREN_LIMIT 1005
#define IDC_SEED_FROM_TIME 1007
#define IDC_FIRST_FLAG 1008
#define IDC_LAST_FLAG 1016
#define IDC_DEFAULTS 1020

// Dialog 103.
#define IDC_VARIABLE_LIST 1019
