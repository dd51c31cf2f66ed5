#include "dbfront/KovObject.h"

KovObject::KovObject() = default;
KovObject::~KovObject() = default;
