// The magnetic variation for a receiver that sends none: the World Magnetic
// Model's, at the fix's place and date, with the magnetic course made from
// it. Run after each sentence that brought new data; the receiver's own
// variation always wins.
#pragma once

struct Reception;

// `position`: the sentence was one that carries a position.
void computed_variation_step(Reception* rx, bool position);
