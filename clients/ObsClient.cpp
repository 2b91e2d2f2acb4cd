#include "clients/ObsClient.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

// The observation types' fields of a frequency F are these offsets from F.
constexpr int QUALITY = 5;
constexpr int CODE = 15;
constexpr int PHASE = 20;
constexpr int DOPPLER = 25;
constexpr int SNR = 30;

// The host's observation-type count is asked for this kind.
constexpr int OBS_TYPE_KIND = 1;

constexpr double ABSENT = -1.0;

double Present_Or_Zero(double value) {
    return value == ABSENT ? 0.0 : value;
}

}  // namespace

ObsClient::ObsClient(NotifyTarget* target, OrboRawDecoder* decoder)
    : Object(Name), Client_Server(Name), Record_Client(target, decoder) {}

bool ObsClient::Send(Object_Server& server, CL_Mesg code) {
    if (code == CL_REFUSED_BY_CLIENTS) return Obs_Client::Send(server, code);
    return Record_Client::Send(server, code);
}

void ObsClient::Deliver(EPO_DATA& epoch) {
    auto* block = new RawObsBlock();
    const Gps_Time t = epoch.ReadGPSTime();
    // A replay may pause on this epoch before its block goes out.
    dispatcher.NewTime(t);

    block->SetTimeOfWeek(t.gps_second);
    block->SetWeek(t.gps_week);
    block->SetEpochDouble4(Present_Or_Zero(epoch.ReadDoubleEpo(EPO_DOUBLE4)));
    block->SetEpochDouble7(Present_Or_Zero(epoch.ReadDoubleEpo(EPO_DOUBLE7)));
    block->SetEpochByte8(epoch.ReadUint8Epo(EPO_BYTE8));
    block->SetEpochByte6(epoch.ReadUint8Epo(EPO_BYTE6));

    // The block holds no more types than this; an epoch is built for every record, so the list
    // lives on the stack.
    std::array<int, RawObsBlock::MAX_TYPES> type_list{};
    int type_count = 0;
    if (decoder) {
        const int count =
            std::min<int>(decoder->GetObsTypeCount(OBS_TYPE_KIND), RawObsBlock::MAX_TYPES);
        for (int k = 0; k < count; ++k) type_list[type_count++] = decoder->GetObsType(k);
    }
    const std::span<const int> types(type_list.data(), static_cast<size_t>(type_count));
    block->SetObsTypes(type_count, type_list.data());
    block->SetObsFlag(decoder && decoder->GetObsFlag());

    int row = 0;
    const int satellites = epoch.ReadUint8Epo(EPO_SAT_COUNT);
    for (int j = 0; j < satellites; ++j) {
        const int satellite = epoch.ReadUint8Obs(OBS_SAT_NUMBER, j);
        if (satellite < FIRST_SATELLITE || satellite > LAST_SATELLITE) continue;
        block->SetSatNumber(row, satellite);
        block->SetSatByte3(row, epoch.ReadUint8Obs(OBS_BYTE3, j));
        block->SetElevation(row, epoch.ReadDoubleObs(OBS_ELEVATION, j));
        block->SetAzimuth(row, epoch.ReadDoubleObs(OBS_AZIMUTH, j));
        block->SetChannel(row, epoch.ReadUint8Obs(OBS_CHANNEL, j));
        for (int type : types) {
            const int f = RawObsBlock::GetFreqTypeFromObsType(static_cast<ObsType>(type));
            block->SetSignalFlag(row, type, epoch.ReadUint8Obs(f + QUALITY, j));
            block->SetSnr(row, type,
                          static_cast<float>(Present_Or_Zero(epoch.ReadFloatObs(f + SNR, j))));
            block->SetCode(row, type, Present_Or_Zero(epoch.ReadDoubleObs(f + CODE, j)));
            block->SetPhase(row, type, Present_Or_Zero(epoch.ReadDoubleObs(f + PHASE, j)));
            // The host counts the Doppler with the opposite sign.
            const double doppler = epoch.ReadFloatObs(f + DOPPLER, j);
            block->SetDoppler(row, type, doppler == ABSENT ? 0.0 : -doppler);
        }
        ++row;
    }
    block->SetSatCount(row);
    Post_Or_Release(block);
}
