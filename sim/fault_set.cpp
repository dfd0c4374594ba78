/*
 * Merges a line-wide fault set with one station's: the four flags combine by OR, and each other
 * fault comes from the line only where the station leaves it unset.
 */
#include "sim/fault_set.h"

FaultSet CombineFaults(const FaultSet& line, const FaultSet& station) {
    // Starting from the station's copy keeps LateAnswer the station's alone.
    FaultSet f = station;
    f.Silent = line.Silent || station.Silent;
    f.BadChecksum = line.BadChecksum || station.BadChecksum;
    f.WrongStation = line.WrongStation || station.WrongStation;
    f.AlteredEcho = line.AlteredEcho || station.AlteredEcho;
    if (!station.Exception) f.Exception = line.Exception;
    if (!station.RefuseReads) f.RefuseReads = line.RefuseReads;
    if (station.Delay.count() == 0) f.Delay = line.Delay;
    if (station.Noise.empty()) f.Noise = line.Noise;
    if (station.Trailer.empty()) f.Trailer = line.Trailer;
    if (station.CutAfter == 0) f.CutAfter = line.CutAfter;
    if (station.Chunks.empty()) {
        f.Chunks = line.Chunks;
        f.ChunkPause = line.ChunkPause;
    }
    return f;
}
