// Temporary definitions of the decoder's operations whose own files are not in the tree yet,
// so that the library links while they are being written. Whoever adds the real file of an
// operation deletes its definition here; the file goes once it is empty.
#include "JAVAD_Base/GlonassAlmanac.h"
#include "JAVAD_Base/JAVAD.h"
#include "JAVAD_Base/JAVAD_9600.h"

// Clock_Jumps.cpp
void JAVAD_Base::CheckForMsJumps() {}

// Satellite_Index.cpp
bool JAVAD_Base::SatellitesIndex() {
    return true;
}
bool JAVAD_Base::GlonassSatellitesNumbers() {
    return true;
}
bool JAVAD_Base::Elevation() {
    return true;
}
bool JAVAD_Base::Azimuth() {
    return true;
}
bool JAVAD_Base::CA_Code_Tracking_Time() {
    return true;
}

// Code_Records.cpp
bool JAVAD_Base::CA_Code() {
    return true;
}
bool JAVAD_Base::L1P_Code() {
    return true;
}
bool JAVAD_Base::L2P_Code() {
    return true;
}
bool JAVAD_Base::CA_Code_Int() {
    return true;
}
bool JAVAD_Base::L1P_Code_Int() {
    return true;
}
bool JAVAD_Base::L2P_Code_Int() {
    return true;
}
bool JAVAD_Base::L1P_Code_Delta() {
    return true;
}
bool JAVAD_Base::L2P_Code_Delta() {
    return true;
}
bool JAVAD_Base::L1P_Code_Int_Delta() {
    return true;
}
bool JAVAD_Base::L2P_Code_Int_Delta() {
    return true;
}
bool JAVAD_Base::CA_Code_Smooth_Correction() {
    return true;
}
bool JAVAD_Base::L1P_Code_Smooth_Correction() {
    return true;
}
bool JAVAD_Base::L2P_Code_Smooth_Correction() {
    return true;
}
bool JAVAD_Base::CA_Code_Int_Smooth_Correction() {
    return true;
}
bool JAVAD_Base::L1P_Code_Int_Smooth_Correction() {
    return true;
}
bool JAVAD_Base::L2P_Code_Int_Smooth_Correction() {
    return true;
}
bool JAVAD_Base::Code(ObsDataTypes) {
    return true;
}
bool JAVAD_Base::Code_Int(ObsDataTypes) {
    return true;
}
bool JAVAD_Base::Code_Delta(ObsDataTypes) {
    return true;
}
bool JAVAD_Base::Code_Int_Delta(ObsDataTypes) {
    return true;
}
bool JAVAD_Base::Code_Smooth_Correction(ObsDataTypes) {
    return true;
}
bool JAVAD_Base::Code_Int_Smooth_Correction(ObsDataTypes) {
    return true;
}

// Phase_Records.cpp
bool JAVAD_Base::CA_Phase() {
    return true;
}
bool JAVAD_Base::L1P_Phase() {
    return true;
}
bool JAVAD_Base::L2P_Phase() {
    return true;
}
bool JAVAD_Base::CA_Phase_Int() {
    return true;
}
bool JAVAD_Base::L1P_Phase_Int() {
    return true;
}
bool JAVAD_Base::L2P_Phase_Int() {
    return true;
}
bool JAVAD_Base::CA_Phase_Delta() {
    return true;
}
bool JAVAD_Base::L1P_Phase_Delta() {
    return true;
}
bool JAVAD_Base::L2P_Phase_Delta() {
    return true;
}
bool JAVAD_Base::CA_Phase_Int_Delta() {
    return true;
}
bool JAVAD_Base::L1P_Phase_Int_Delta() {
    return true;
}
bool JAVAD_Base::L2P_Phase_Int_Delta() {
    return true;
}
bool JAVAD_Base::Phase(ObsDataTypes) {
    return true;
}
bool JAVAD_Base::Phase_Int(ObsDataTypes) {
    return true;
}
bool JAVAD_Base::Phase_Delta(ObsDataTypes) {
    return true;
}
bool JAVAD_Base::Phase_Int_Delta(ObsDataTypes) {
    return true;
}

// Doppler_Snr.cpp
bool JAVAD_Base::CA_Doppler() {
    return true;
}
bool JAVAD_Base::L1P_Doppler() {
    return true;
}
bool JAVAD_Base::L2P_Doppler() {
    return true;
}
bool JAVAD_Base::CA_Energy_Potential() {
    return true;
}
bool JAVAD_Base::L1P_Energy_Potential() {
    return true;
}
bool JAVAD_Base::L2P_Energy_Potential() {
    return true;
}
bool JAVAD_Base::Doppler(ObsDataTypes) {
    return true;
}
bool JAVAD_Base::Energy_Potential(ObsDataTypes) {
    return true;
}
