// A BASIC module (MDMODULE): a source text, a comment and, once compiled or
// loaded, its p-code image. The image's public procedures become methods
// (MDMETHOD) and its module-level globals properties (MDPROPERTY), so that a
// host calls a procedure by reading a method's value. The module runs the
// method (RUN) and sets breakpoints by rewriting statement markers.
//
// The image is shared: a running frame keeps it while the module gets a new
// one, and the last holder frees it.
#pragma once

#include <cstdint>
#include <memory>

#include "basic/MdImage.h"
#include "plxcore/MdxObject.h"
#include "rtools/String.h"

class MDMODULE;
class MONDREL;

class MDMETHOD : public MDXMETHOD {
public:
    MDMETHOD(const String& name, uint16_t dataType, MDMODULE* module);
    uint16_t GetId() const override;
    bool LOADDATA(ObStream& stream, uint16_t version) override;
    bool STOREDATA(ObStream& stream) const override;

    // The public index and code start are the halves of the user value.
    uint16_t GetPublicIndex() const { return uint16_t(GetUserValue()); }
    uint16_t GetCodeStart() const { return uint16_t(GetUserValue() >> 16); }
    MDMODULE* GetModule() const { return module_; }
    void SetModule(MDMODULE* module) { module_ = module; }
    uint16_t GetDebugFlags() const { return debugFlags_; }
    void SetDebugFlags(uint16_t flags) { debugFlags_ = flags; }
    bool GETLINERANGE(uint16_t& first, uint16_t& last) const;
    MDXARRAY* GETLOCALS();

private:
    MDMODULE* module_;  // the owner; the method lives in its method list
    uint16_t debugFlags_ = 0;
};

class MDPROPERTY : public MDXPROPERTY {
public:
    MDPROPERTY(const String& name, uint16_t dataType, MDMODULE* module);
    uint16_t GetId() const override;
    MDMODULE* GetModule() const { return module_; }
    void SetModule(MDMODULE* module) { module_ = module; }

private:
    MDMODULE* module_;
};

class MDMODULE : public MDXOBJECT {
public:
    explicit MDMODULE(const String& name);
    ~MDMODULE() override;

    uint16_t GetId() const override;
    bool LOADDATA(ObStream& stream, uint16_t version) override;
    bool STOREDATA(ObStream& stream) const override;
    bool LOADCOMPLETED();

    const String& GetSource() const { return source_; }
    void SetSource(const String& source) { source_ = source; }
    const String& GetComment() const { return comment_; }
    void SetComment(const String& comment) { comment_ = comment; }
    MONDREL* GetLibrary() const;

    // Publishes the image's procedures and globals; an image that does not
    // verify is refused (false, the module keeps no image).
    bool SETIMAGE(std::unique_ptr<MDIMAGE> image);
    const std::shared_ptr<MDIMAGE>& GetImage() const { return image_; }
    void CLEAR();
    // The module-level variables (scope "module").
    MDXARRAY& GetVariables() { return *variables_; }

    // Runs the method from the code start; 1 when it ran.
    uint16_t RUN(MDMETHOD* method, uint16_t codeStart);
    MDMETHOD* GETFUNCTIONFORLINE(uint16_t line) const;
    // The next statement marker at or after the position: its position, line
    // and column; -1 at the end of the code.
    int32_t FINDNEXTSTMNT(uint32_t position, uint16_t& line, uint16_t& column) const;
    bool SETCODE(uint8_t opcode, uint16_t line);
    bool SETBP(uint16_t line);
    bool CLEARBP(uint16_t line);
    void CLEARALLBP();

    void Notify(PlxBroadcaster& broadcaster, const PlxHint& hint) override;

private:
    String source_;
    String comment_;
    std::shared_ptr<MDIMAGE> image_;
    MDXREF<MDXARRAY> variables_;
};
