#include "blocks/module/SignalObsBlock.h"

#include <utility>

SignalObsBlock::SignalObsBlock(const signals::Observation_Epoch* epoch)
    : RefCount(Name),
      Sensor_Block(epoch ? epoch->time.secondsSinceGPS() : 0.0),
      epoch_(block_memory::Take_Epoch()) {
    // Into the room of an epoch released before: no allocation once epochs are that large.
    if (epoch) epoch_ = *epoch;
}

SignalObsBlock::~SignalObsBlock() {
    block_memory::Give_Back_Epoch(epoch_);
}

NotifyData* SignalObsBlock::Clone() const {
    auto* copy = new SignalObsBlock(&epoch_);
    copy->SetStationID(stationId);
    return copy;
}

signals::Observation_Epoch SignalObsBlock::Take_Observations() {
    signals::Observation_Epoch taken = std::move(epoch_);
    epoch_.Clear();
    return taken;
}
