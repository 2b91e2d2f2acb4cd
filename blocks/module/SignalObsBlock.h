// The plug-in's block of an observation epoch with every signal: a copy of the decoder's epoch,
// so that the decoder's record goes back to its server at once.
#pragma once

#include "blocks/ASignalObsBlock.h"
#include "blocks/module/Sensor_Block.h"

class SignalObsBlock : public Sensor_Block<ASignalObsBlock, 0> {
  public:
    static constexpr const char* Name = "SignalObsBlock";

    explicit SignalObsBlock(const signals::Observation_Epoch* epoch);
    ~SignalObsBlock() override;

    // A copy of the epoch and the station; its status is the initial one.
    NotifyData* Clone() const override;
    const signals::Observation_Epoch& Observations() const override { return epoch_; }
    signals::Observation_Epoch Take_Observations() override;

  private:
    signals::Observation_Epoch epoch_;
};
