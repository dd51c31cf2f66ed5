#include "app/TxControllers.h"

#include "plxapp/PlxApplication.h"

#define TX_IMPLEMENT_CONTROLLER(Class)                                                     \
    PlxType Class::StaticType() {                                                          \
        static const PlxTypeId aId{#Class};                                                \
        return &aId;                                                                       \
    }                                                                                      \
    void Class::RegisterControl(PlxApplication& rApp, uint16_t nSlot) {                    \
        rApp.RegisterController({PlxControllerRecord::TOOLBOX, nSlot, String("tabrix3")}); \
    }

TX_IMPLEMENT_CONTROLLER(TxAlignPopupController)
TX_IMPLEMENT_CONTROLLER(TxInsertDrawController)
TX_IMPLEMENT_CONTROLLER(TxScenarioController)
