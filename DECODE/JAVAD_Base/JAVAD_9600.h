// The GREIS decoder for a slow (9600 bit/s) receiver connection: a reduced record set.
#pragma once

#include "JAVAD_Base/JAVAD_Base.h"

class JAVAD_9600 : public JAVAD_Base {
  public:
    static constexpr const char* Name = "JAVAD_9600";
    static const char* ClassName() { return Name; }

    static JAVAD_9600* Construct();
    bool IsInheritedFrom(const char* name) const override;
    bool Get_Data() override;
    ~JAVAD_9600() override;

  protected:
    JAVAD_9600();
};
