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

// Only the latest request's timer stays pending; it asks for one animation frame, or draws the
// frame itself when `fromTimer`: each animation frame keeps the display's refresh running (and the
// program waking 60 times a second) for some 400 ms after it, so frames that only keep a sitting
// cat company, 200 ms apart, would keep it running for good.
export function askFrame(delay, fromTimer = false) {
    clearTimeout(frameTimer);
    frameTimer = setTimeout(() => {
        if (frameAsked) return;
        if (fromTimer) {
            drawFrame();
            return;
        }
        frameAsked = true;
        requestAnimationFrame(onAnimationFrame);
    }, Math.max(0, delay));
}
