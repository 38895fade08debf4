// Asking for the cat's next frame. The frame loop hands in what a frame draws once at start;
// everything that moves the cat asks through here, so no module needs the loop itself.

let frameTimer = 0;
let frameAsked = false;
let drawFrame = () => {};

export function drawFramesWith(draw) { drawFrame = draw; }

function onAnimationFrame() {
    frameAsked = false;
    drawFrame();
}

// Only the latest request's timer stays pending; it asks for one animation frame.
export function askFrame(delay) {
    clearTimeout(frameTimer);
    frameTimer = setTimeout(() => {
        if (frameAsked) return;
        frameAsked = true;
        requestAnimationFrame(onAnimationFrame);
    }, Math.max(0, delay));
}
