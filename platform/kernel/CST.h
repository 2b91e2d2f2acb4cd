// The kernel's message table: CST(n) is the format text of message number n.
#pragma once

// Never null: an unknown number yields a generic text that takes no arguments.
const char* CST(int number);
// The number of a text that CST returned, or -1 when the pointer is not one of its texts.
int CST_Number(const char* text);
