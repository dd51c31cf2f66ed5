// The program's own tool-box controllers: the pop-up of the drawing
// alignment (slot 10130, registered without a slot id), the drawing tools
// (10244 "InsertDraw") and the scenario list (20378 "SelectScenario"). Each
// registers a record with the application; the controls themselves come
// with the tool bars that show them.
#pragma once

#include <cstdint>

#include "plxcore/PlxType.h"

class PlxApplication;

#define TX_DECLARE_CONTROLLER(Class)                                       \
    class Class {                                                          \
    public:                                                                \
        static PlxType StaticType();                                       \
        static void RegisterControl(PlxApplication& rApp, uint16_t nSlot); \
    };

TX_DECLARE_CONTROLLER(TxAlignPopupController)
TX_DECLARE_CONTROLLER(TxInsertDrawController)
TX_DECLARE_CONTROLLER(TxScenarioController)

#undef TX_DECLARE_CONTROLLER
