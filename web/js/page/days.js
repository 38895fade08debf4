// The history's day key, a local date "YYYY-MM-DD": the page that writes the history and the panel
// that reads it both take it from here.

export function dayKey(d) {
    const two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}
