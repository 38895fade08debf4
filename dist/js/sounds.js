// The cat's sounds. The sound set comes later; until then every sound is silent, so callers
// can already wake the output and play at the right moments.

function audio() { return null; }

function chime() {}

function meow(short) {}

function purrStart() {}

function purrStop() {}

function hiss() {}

function tick() {}

function noNo() {}
