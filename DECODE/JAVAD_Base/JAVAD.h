// The GREIS decoder for a full-speed receiver connection.
#pragma once

#include "JAVAD_Base/JAVAD_Base.h"

class JAVAD : public JAVAD_Base {
  public:
    static constexpr const char* Name = "JAVAD";
    static const char* ClassName() { return Name; }

    static JAVAD* Construct();
    bool IsInheritedFrom(const char* name) const override;
    bool Get_Data() override;
    ~JAVAD() override;

  protected:
    JAVAD();
};
