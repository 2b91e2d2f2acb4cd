// "PO", "PV" and "SS": the receiver's own navigation solution.
#include "JAVAD_Base/Body_Fields.h"
#include "JAVAD_Base/JAVAD_Base.h"
#include "kernel/CST.h"

namespace {

constexpr uint32_t PO_SOLUTION_OFFSET = 28;
constexpr uint32_t PV_SOLUTION_OFFSET = 44;
constexpr int PO_EARLY_CODE = 40;
constexpr int PV_EARLY_CODE = 64;

// The receiver's solution kinds 1 to 4: stand-alone, differential, float and fixed.
Position::Solution_Type Solution_Of(uint8_t kind) {
    switch (kind) {
        case 1:
            return Position::SINGLE_POINT;
        case 2:
            return Position::CODE;
        case 3:
            return Position::FLOAT_SOL;
        case 4:
            return Position::FIXED_SOL;
        default:
            return Position::UNKNOWN;
    }
}

}  // namespace

bool JAVAD_Base::Cartesian_Position() {
    return Position_Record(PO_SOLUTION_OFFSET, PO_EARLY_CODE, __LINE__);
}

bool JAVAD_Base::Position_And_Velocity() {
    return Position_Record(PV_SOLUTION_OFFSET, PV_EARLY_CODE, __LINE__);
}

// The status is of no use to the host; the framing has checked its size.
bool JAVAD_Base::Satellite_Navigation_Status() {
    return true;
}

bool JAVAD_Base::Position_Record(uint32_t solution_offset, int early_code, int line) {
    Body_Fields fields(body, body_length);
    const double x = fields.F8(0);
    const double y = fields.F8(8);
    const double z = fields.F8(16);
    const uint8_t kind = fields.U1(solution_offset);
    // A body too short for its fields cannot be decoded; the framing reports the record.
    if (!fields.Complete()) return false;

    if (!(epoch_flags & position_data)) {
        Report_Missing(line, position_data);
        return true;
    }
    if (!Receiver_Time_Placed(line, early_code)) return true;

    Position* position = Malloc_Pos();
    if (!position) return false;
    if (kind == 0) {
        Free_Pos(position);
        Report_At_Receiver_Time(line, 64, 2011, nullptr);
        return true;
    }
    position->Set_Solution(Solution_Of(kind));
    position->Set_WGS(x, y, z);
    position->Set_Time(receiver_time);
    Send_Pos(position);
    return true;
}
