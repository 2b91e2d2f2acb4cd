// The receiver's side of the ASCII command channel: takes the bytes a decoder writes to the
// receiver port, splits them into command lines, and makes the receiver's answers as GREIS
// records ("RE", "ER"). It keeps the receiver's parameters, so that a "print" query returns
// the value and a "set" changes it. The simulated receiver and the test peers both use it and
// act themselves on the parsed commands ("dm", "em", "set,cur/term/rate").
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace sim {

struct Receiver_Command {
    enum class Kind {
        Plain,       // a line without identifier, such as "dm"
        Identified,  // "%identifier%command", optionally followed by "@" and a checksum
        Malformed,   // starts with '%' but has no closing '%'
    };
    Kind kind = Kind::Plain;
    std::string line;         // the whole line, line end removed
    std::string identifier;   // between the two '%'
    std::string text;         // the command, without identifier and checksum
    bool has_number = false;  // the identifier is a command number: "000A dm,,/msg/jps"
    unsigned number = 0;
    bool is_query = false;  // "print,<parameter>"
    std::string parameter;  // the parameter of a query or of a "set"
    std::string value;      // the value of a "set"
    bool has_checksum = false;
    bool checksum_ok = true;  // also true when the line carries none

    // The first word of the command: "dm", "em", "set", "print", ...
    std::string Verb() const;
};

enum class Answer_Policy {
    Answer,  // "RE" (a query: the value; an unknown parameter gets "ER")
    Refuse,  // "ER" with an error text
    Silent,  // nothing
};

struct Receiver_Answer {
    Receiver_Command command;
    std::string record;  // the GREIS record sent back; empty when nothing is answered
};

class Receiver_Command_Channel {
  public:
    // Starts with Default_Parameters().
    Receiver_Command_Channel();

    // The model, identifier and versions of a receiver, and a reference position.
    static std::map<std::string, std::string> Default_Parameters();

    void Set_Parameter(const std::string& name, const std::string& value);
    // The value of a parameter, or "" when it is not known.
    std::string Parameter(const std::string& name) const;

    // Commands whose text starts with prefix get this policy; the longest matching prefix
    // wins, and commands that match none get the default policy.
    void Set_Policy(const std::string& prefix, Answer_Policy policy);
    void Set_Default_Policy(Answer_Policy policy) { default_policy_ = policy; }
    Answer_Policy Policy_For(const std::string& text) const;

    // Takes bytes as the decoder wrote them and returns one answer per completed line, in
    // order. Bytes of an unfinished line wait for the next call.
    std::vector<Receiver_Answer> Feed(const void* data, size_t n);
    std::vector<Receiver_Answer> Feed(const std::string& bytes) {
        return Feed(bytes.data(), bytes.size());
    }

    // Parses one line (without its line feed).
    static Receiver_Command Parse(const std::string& line);
    // The checksum a decoder puts after "@" for the text of a line before the "@".
    static unsigned char Line_Checksum(const std::string& text);

    // The reply records, as the receiver frames them.
    static std::string Reply_Record(const std::string& identifier, const std::string& text);
    static std::string Error_Record(const std::string& identifier, const std::string& text);

  private:
    Receiver_Answer Answer(const Receiver_Command& command);

    std::map<std::string, std::string> parameters_;
    std::map<std::string, Answer_Policy> policies_;
    Answer_Policy default_policy_ = Answer_Policy::Answer;
    std::string pending_;
};

}  // namespace sim
