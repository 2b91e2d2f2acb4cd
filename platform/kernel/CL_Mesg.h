// Event codes that servers send to their clients.
#pragma once

enum CL_Mesg : unsigned int {
    CL_DEMAND = 70,  // the server asks what the client needs next (the client calls Request)
    CL_DATA = 80,    // what the client requested can be read now
    // The source has ended: no byte follows those readable now. A client that waits for more
    // gives up that part, so that the bytes behind it are read again (Byte_Server::Work_To_End).
    CL_END_OF_INPUT = 90,
    CL_RESET = 20000,
    // Probe codes: a client answers true for the probe of its record kind.
    PROBE_OBS = 10000,
    PROBE_EPH = 10010,
    PROBE_POS = 10020,
    PROBE_ALM = 10030,
    PROBE_UTC = 10040,
    PROBE_VOLTAGE = 10041,
    PROBE_EVENT = 10045,
    PROBE_IONO = 10050,
    PROBE_GLO_EPH = 10070,
    PROBE_MET = 10080,
    PROBE_WAAS = 10081,
};
