// Loudness over time of unsigned 8-bit mono sound at 22222 Hz (the intro's
// rate), and how closely two such curves follow each other.
'use strict';

// RMS around 128 in 50 ms windows.
function envelope(samples) {
  const window = 1111;
  const out = [];
  for (let at = 0; at + window <= samples.length; at += window) {
    let sum = 0;
    for (let i = at; i < at + window; ++i) sum += (samples[i] - 128) * (samples[i] - 128);
    out.push(Math.sqrt(sum / window));
  }
  return out;
}

// Pearson correlation over the common length, with both means.
function correlation(a, b) {
  const n = Math.min(a.length, b.length);
  let ma = 0, mb = 0;
  for (let i = 0; i < n; ++i) { ma += a[i] / n; mb += b[i] / n; }
  let ab = 0, aa = 0, bb = 0;
  for (let i = 0; i < n; ++i) { ab += (a[i] - ma) * (b[i] - mb); aa += (a[i] - ma) ** 2; bb += (b[i] - mb) ** 2; }
  return { r: ab / Math.sqrt(aa * bb), mean_a: ma, mean_b: mb };
}

module.exports = { envelope: envelope, correlation: correlation };
