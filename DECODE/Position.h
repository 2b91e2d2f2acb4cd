// One receiver position with its solution type, clock values and time; most values carry a
// known bit so that a reader can tell a value that was set from a default.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

class Position {
  public:
    enum Solution_Type : int32_t {
        NO_SOLUTION = 0,
        UNKNOWN = 1,
        SINGLE_POINT = 2,
        CODE = 3,
        CODE_SMOOTHED = 4,
        TRIPLE_DIFF = 5,
        DGPS = 6,
        FLOAT_SOL = 7,
        APPROX_FIX_SOL = 8,
        FIXED_SOL = 9,
        POSITION_KNOWN = 10,
    };

    // Bits of known_bits.
    static constexpr uint32_t KINEMATIC_BIT = 1u << 0;
    static constexpr uint32_t WGS_BIT = 1u << 1;
    static constexpr uint32_t CLOCK_ERROR_BIT = 1u << 3;
    static constexpr uint32_t CLOCK_DRIFT_BIT = 1u << 4;
    static constexpr uint32_t POINT_BIT = 1u << 6;
    static constexpr uint32_t SOLUTION_BIT = 1u << 7;
    static constexpr uint32_t TIME_BIT = 1u << 8;

    double wgs_xyz[3] = {0.0, 0.0, 0.0};
    double clock_error = 0.0;
    double clock_rate = 0.0;
    double hdop_value = 0.0;
    int32_t sat_count = 0;
    double pos_time = 0.0;  // seconds since the GPS epoch
    uint32_t known_bits = 0;
    Solution_Type sol_type = UNKNOWN;
    char point_id[9] = {};

    Position() = default;
    explicit Position(Solution_Type t) { Set_Solution(t); }

    void Set_Solution(Solution_Type t) {
        sol_type = t;
        known_bits |= SOLUTION_BIT;
    }
    Solution_Type Get_Solution() const { return sol_type; }
    int Read_Solution(Solution_Type& t) const {
        if (!(known_bits & SOLUTION_BIT) || sol_type == UNKNOWN) return 0;
        t = sol_type;
        return 1;
    }
    static const char* Get_Solution_Name(int t) {
        static const char* const names[] = {"NO_SOLUTION", "UNKNOWN",       "SINGLE_POINT",
                                            "CODE",        "CODE_SMOOTHED", "TRIPLE_DIFF",
                                            "DGPS",        "FLOAT_SOL",     "APPROX_FIX_SOL",
                                            "FIXED_SOL",   "POSITION_KNOWN"};
        return (t >= 0 && t <= POSITION_KNOWN) ? names[t] : "UNKNOWN";
    }

    void Set_WGS(const double xyz[3]) { Set_WGS(xyz[0], xyz[1], xyz[2]); }
    void Set_WGS(double x, double y, double z) {
        wgs_xyz[0] = x;
        wgs_xyz[1] = y;
        wgs_xyz[2] = z;
        known_bits |= WGS_BIT;
    }
    int Read_WGS(double out[3]) const { return Read_WGS(out[0], out[1], out[2]); }
    int Read_WGS(double& x, double& y, double& z) const {
        if (!(known_bits & WGS_BIT)) return 0;
        x = wgs_xyz[0];
        y = wgs_xyz[1];
        z = wgs_xyz[2];
        return 1;
    }

    void Set_Clock_Err(double e) {
        clock_error = e;
        known_bits |= CLOCK_ERROR_BIT;
    }
    int Read_Clock_Err(double& e) const { return Read_Known(CLOCK_ERROR_BIT, clock_error, e); }
    void Set_Clock_Drift(double d) {
        clock_rate = d;
        known_bits |= CLOCK_DRIFT_BIT;
    }
    int Read_Clock_Drift(double& d) const { return Read_Known(CLOCK_DRIFT_BIT, clock_rate, d); }

    void SetKinematic() { known_bits |= KINEMATIC_BIT; }
    void SetStatic() { known_bits &= ~KINEMATIC_BIT; }
    int IsKinematic() const { return (known_bits & KINEMATIC_BIT) ? 1 : 0; }
    int IsStatic() const { return IsKinematic() ? 0 : 1; }

    void Set_Point_Number(const char* s) {
        if (!s) return;
        std::strncpy(point_id, s, 8);
        point_id[8] = '\0';
        known_bits |= POINT_BIT;
    }
    int Read_Point_Number(char* out) const {
        if (!(known_bits & POINT_BIT)) return 0;
        std::memcpy(out, point_id, sizeof point_id);
        return 1;
    }

    void Set_Time(double t) {
        if (!(t > 0.0)) return;  // also refuses not-a-number
        pos_time = t;
        known_bits |= TIME_BIT;
    }
    void Set_Time(int week, double second) {
        if (week <= 0 || !(second >= 0.0)) return;
        pos_time = week * 604800.0 + second;
        known_bits |= TIME_BIT;
    }
    int Read_Time(double& t) const { return Read_Known(TIME_BIT, pos_time, t); }

    void SetHdop(double h) { hdop_value = h; }
    double GetHdop() const { return hdop_value; }
    void SetNSat(int n) { sat_count = n; }
    int GetNSat() const { return sat_count; }

  private:
    int Read_Known(uint32_t bit, double value, double& out) const {
        if (!(known_bits & bit)) return 0;
        out = value;
        return 1;
    }
};

// A packed symmetric matrix: the lower triangle row by row, (i, j) with i >= j at
// i(i + 1)/2 + j. The caller provides the storage of n(n + 1)/2 doubles.
class SymMat {
  public:
    int32_t reserved_a = 0;
    int32_t mat_dim = 0;
    double* mat_data = nullptr;
    int32_t reserved_b = 0;
    int32_t reserved_c = 0;

    SymMat() = default;
    void setDim(int n) { mat_dim = n; }
    int dim() const { return mat_dim; }
    void setData(double* storage) { mat_data = storage; }

    static int index(int i, int j) { return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i; }
    double& operator()(int i, int j) const { return mat_data[index(i, j)]; }
    double& operator()(int i) const { return mat_data[i * (i + 3) / 2]; }

    int stored() const { return mat_dim * (mat_dim + 1) / 2; }
    void zero() const {
        for (int k = 0; k < stored(); ++k) mat_data[k] = 0.0;
    }
    void unit() const {
        zero();
        for (int i = 0; i < mat_dim; ++i) (*this)(i) = 1.0;
    }
    void storeVector(double* out) const {
        for (int k = 0; k < stored(); ++k) out[k] = mat_data[k];
    }
    void setFromVector(const double* in) const {
        for (int k = 0; k < stored(); ++k) mat_data[k] = in[k];
    }
    void scale(double s) const {
        for (int k = 0; k < stored(); ++k) mat_data[k] *= s;
    }
    void mult(const double* x, double* y) const {
        for (int i = 0; i < mat_dim; ++i) {
            double sum = 0.0;
            for (int j = 0; j < i; ++j) sum += (*this)(i, j) * x[j];
            for (int j = i; j < mat_dim; ++j) sum += (*this)(j, i) * x[j];
            y[i] = sum;
        }
    }
};
