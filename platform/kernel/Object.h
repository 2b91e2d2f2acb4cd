// The root of every kernel class: a name, one error handler, the class test by name.
#pragma once

#include <string>

#include "kernel/Error_Handler.h"

class Object {
  public:
    static constexpr const char* Name = "Object";
    static const char* ClassName() { return Name; }

    explicit Object(const char* name = "") : name_(name ? name : ""), error_handler_(this) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    const char* GetName() const { return name_.c_str(); }
    void SetName(const char* name) { name_ = name ? name : ""; }
    Error_Handler& Get_Error_Handler() const { return error_handler_; }

    virtual bool IsValid() const { return true; }
    virtual bool IsInheritedFrom(const char* name) const;
    // Destroys an object made with new (the kernel's Object_Destruct).
    void Destruct() { delete this; }

  protected:
    // Named like the kernel's member so that reports read "Error.Set(...); Error.Print_Out(...)".
    Error_Handler& Error() const { return error_handler_; }

  private:
    std::string name_;
    mutable Error_Handler error_handler_;
};

// True when name equals the given class name (both may be null).
bool Same_Class_Name(const char* name, const char* class_name);
