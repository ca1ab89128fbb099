// The module player and sound card services: card detection, the module
// read from a file into DOS memory, playback into OutputRing by DMA, and
// the card's interrupt handler.
#pragma once

#include <cstdint>

namespace intro {

// Finds the DSP (210h-260h) and its IRQ, sets CardPort and CardIrq and
// prints the found-message; without a card it prints the not-found message
// and ends the program with exit code 0.
void DetectCard();

// Reads the module at `offset` of the file `name` into DOS memory; sets
// LoadFailed first and clears it only when the whole module was read.
void LoadModule(const char* name, uint32_t offset);

// Song to the start, tables for the mix rate.
void InitPlayer();

// InitPlayer again, OutputRing silent, DMA and the card's IRQ set up, output
// started at the mix rate's time constant.
void StartPlayer();

// Refills the half of OutputRing that the card has just finished playing.
// Must run at least once per half (1024 samples).
void PollPlayer();

// Halts output, speaker off, the IRQ's vector and mask put back.
void StopPlayer();

// Returns every block LoadModule took, also after a failed load.
void FreeModule();

}  // namespace intro
