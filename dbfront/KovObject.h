#pragma once

// The database front end's entry object; tabrix3 keeps one in its application object.
class KovObject {
public:
    KovObject();
    ~KovObject();
};
