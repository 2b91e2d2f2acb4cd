// Object clients that keep a copy of every record delivered to them and give the record back
// at once, and remember every other code they were sent. Tests connect them to a decoder to
// see what it delivers and to prove that no record stays out of its pool.
#pragma once

#include <array>
#include <vector>

#include "DECODER/Decoder.h"
#include "kernel/Servers.h"

template <class Client_Base, class Server, class Record, Record* (Server::*Get)(),
          void (Server::*Free)(Record*&)>
class Recording_Client : public Client_Base {
  public:
    Recording_Client() : Client_Server(Client_Base::Name), Client_Base(Client_Base::Name) {}

    bool Send(Object_Server& server, CL_Mesg code) override {
        if (code == CL_DATA) {
            auto* typed = dynamic_cast<Server*>(&server);
            if (!typed) return false;
            Record* record = (typed->*Get)();
            if (record) {
                records.push_back(*record);
                (typed->*Free)(record);
            }
            return true;
        }
        if (code == CL_DEMAND) return server.Request(1);
        codes.push_back(code);
        return Client_Base::Send(server, code);
    }

    std::vector<Record> records;
    std::vector<unsigned> codes;  // every code but 70 and 80, probes included
};

using Recording_Obs_Client =
    Recording_Client<Obs_Client, Obs_Server, EPO_DATA, &Obs_Server::Get_Obs, &Obs_Server::Free_Obs>;
using Recording_Eph_Client = Recording_Client<Eph_Client, Eph_Server, KeplerData,
                                              &Eph_Server::Get_Eph, &Eph_Server::Free_Eph>;
using Recording_Pos_Client =
    Recording_Client<Pos_Client, Pos_Server, Position, &Pos_Server::Get_Pos, &Pos_Server::Free_Pos>;
using Recording_Alm_Client =
    Recording_Client<Alm_Client, Alm_Server, almanac, &Alm_Server::Get_Alm, &Alm_Server::Free_Alm>;
using Recording_UTC_Client =
    Recording_Client<UTC_Client, UTC_Server, UTCT, &UTC_Server::Get_UTC, &UTC_Server::Free_UTC>;
using Recording_Voltage_Client =
    Recording_Client<Voltage_Client, Voltage_Server, Voltage_Data, &Voltage_Server::Get_Voltage,
                     &Voltage_Server::Free_Voltage>;
using Recording_Event_Client =
    Recording_Client<Event_Client, Event_Server, Event_Data, &Event_Server::Get_Event,
                     &Event_Server::Free_Event>;
using Recording_IONO_Client = Recording_Client<IONO_Client, IONO_Server, IONOT,
                                               &IONO_Server::Get_IONO, &IONO_Server::Free_IONO>;
using Recording_Glo_Eph_Client =
    Recording_Client<Glo_Eph_Client, Glo_Eph_Server, GlonassEph, &Glo_Eph_Server::Get_Glo_Eph,
                     &Glo_Eph_Server::Free_Glo_Eph>;
using Recording_Met_Client =
    Recording_Client<Met_Client, Met_Server, Met_Data, &Met_Server::Get_Met, &Met_Server::Free_Met>;
using Recording_WAAS_Client = Recording_Client<WAAS_Client, WAAS_Server, WAAS_Data,
                                               &WAAS_Server::Get_WAAS, &WAAS_Server::Free_WAAS>;

// One recording client of every kind.
struct Recording_Clients {
    Recording_Obs_Client obs;
    Recording_Eph_Client eph;
    Recording_Pos_Client pos;
    Recording_Alm_Client alm;
    Recording_UTC_Client utc;
    Recording_Voltage_Client voltage;
    Recording_Event_Client event;
    Recording_IONO_Client iono;
    Recording_Glo_Eph_Client glo_eph;
    Recording_Met_Client met;
    Recording_WAAS_Client waas;

    // Every client, in the order above.
    std::array<Object_Client*, 11> All() {
        return {&obs, &eph, &pos, &alm, &utc, &voltage, &event, &iono, &glo_eph, &met, &waas};
    }
    // Connects every client through the decoder's routing; returns how many were taken.
    int Connect_All(Decoder& decoder);
};

// Records out of every object server of a decoder (0 when nothing is lost or held).
size_t Records_Out(Decoder& decoder);
