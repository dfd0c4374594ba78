#pragma once
// The poll stages: the request of each stage for each controller model.
// Stage 0 identifies any controller; 1 reads its device information; 2-10
// are its live values; 11 is the scheduler's decision and never sent;
// 15-24 and 27-32 are the parameter page, 25-26 the adjust page.
#include <cstdint>
#include <optional>

struct StageRequest {
    uint8_t Function;
    uint16_t Register;
    uint16_t Count;
    bool operator==(const StageRequest&) const = default;
};

// Whether the model is one the monitor has stages for: 'A', 'B', 'C', 'G'.
bool KnownModel(uint8_t Model);

// The request of the stage for the model; a model 'C' locked below security
// state 4 reads less. Nothing for a stage the model does not have, or for
// a model with no stages (stage 0 is for every controller).
std::optional<StageRequest> StageRequestFor(uint16_t Stage, uint8_t Model, bool LockedC);
