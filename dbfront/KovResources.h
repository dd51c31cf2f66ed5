// The front end's resources: its texts and dialog texts live in the resource
// file "kov310" (resources/kovdb/strings.txt), registered when kovdb loads.
// A dialog's title is the string of its resource id; the list of that id
// holds the texts of its controls by text number.
#pragma once

#include <cstdint>

#include "rtools/String.h"

class ResourceManager;

// The resource file of the front end: "kov" and the build number.
constexpr const char* KOV_RESOURCE_FILE = "kov310";

enum KovResourceId : uint16_t {
    RID_KOV_STATUS_DETAILS = 15501,  // dialog: the driver's messages of a status
    RID_KOV_STATUS_DIALOG = 15504,   // dialog: the status of a database operation
    STR_KOV_NO_ADDRESS_SOURCE = 15506,
    STR_KOV_NO_ADDRESS_CONNECTION = 15507,
    RID_KOV_SEND_QUERY = 15510,  // dialog: the send question when a query closes
    STR_KOV_VIEW_FIRST = 15529,  // page texts of the view modes 8..11 (15521 + mode)
    STR_KOV_ADDRESS_SOURCE = 15533,
    STR_KOV_NOT_A_QUERY = 15534,  // question before a statement that may change data
    RID_KOV_QUERY_FILE = 15535,   // list: texts of loading and saving query files
    STR_KOV_FIELD_TYPES = 15537,
    STR_KOV_INDEX_TYPES = 15538,
    STR_KOV_NUMERIC_TYPES = 15539,
    STR_KOV_DB_FAILED = 15542,
};

// The resource manager of the front end, made on first use.
const ResourceManager& GetKovResManager();
// Forgets the resource manager (the entry object's destructor); the next use
// makes it again.
void FreeKovResManager();
// A string of the front end; empty for an unknown id.
String KovResString(uint16_t nId);
// Entry nIndex of the list nListId.
String KovResListString(uint16_t nListId, uint16_t nIndex);
