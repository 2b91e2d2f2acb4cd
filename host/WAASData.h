// The host's SBAS block: the corrections in force after one message, with the times of the
// fast corrections they came with.
#pragma once

#include "blocks/AWAASData.h"
#include "host/Host_Data_Block.h"

class WAASData : public Host_Data_Block<WAASData, AWAASData> {
  public:
    static constexpr const char* Name = "WAASData";
    static constexpr int SLOTS = 51;
    static constexpr int SLOTS_PER_MESSAGE = 13;  // fast-correction types 2 to 5, in mask order

    // rtime: the message's time; times: the times (s since GPS start, -1 when none arrived
    // yet) of the last fast corrections of the blocks of types 2 to 5 (from those messages or
    // from type 24); null means none.
    WAASData(double rtime, int sbas_prn, const double* times);

    void SetMessage(int type) override { message_ = type; }
    int GetMessage() override { return message_; }
    // Takes up to SLOTS satellites; further ones are ignored.
    void Add(int prn, int udrei, double correction, int degradation) override;
    int GetCount() override { return count_; }
    int GetPrn(int index) override;
    int GetUdrei(int index) override;
    double GetCorrection(int index) override;
    int GetDegradation(int index) override;
    // The message's time minus the time of the fast corrections that carry mask slot index
    // (13 slots a message type); infinite for a slot outside the mask or without corrections.
    // A mixed message (type 24) of block b carries the first six slots of the block of type
    // b + 2 (RTCA DO-229) and sets that block's time, so every slot ages from the last message
    // that carried it.
    double GetCorrectionAge(int index) override;
    int SbasPrn() const { return sbas_prn_; }

  private:
    struct Entry {
        int prn = 0;
        int udrei = -1;
        double correction = 0.0;
        int degradation = -1;
    };
    const Entry* At(int index) const;

    int sbas_prn_;
    double times_[4] = {-1.0, -1.0, -1.0, -1.0};
    int message_ = -1;
    int count_ = 0;
    Entry entries_[SLOTS];
};
