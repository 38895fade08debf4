// Another program's window that takes typing (key_window.py), as a browser's address bar or an
// editor does.
import {spawn} from 'node:child_process';
import {createInterface} from 'node:readline';
import {fileURLToPath} from 'node:url';

import {waitFor} from './desktop.mjs';

const KEY_WINDOW = fileURLToPath(new URL('./key_window.py', import.meta.url));

// Starts the window and resolves once it shows: {proc, id, text()}, where `text()` is what typing
// has put into it so far.
export async function startKeyWindow() {
    const proc = spawn('/usr/bin/python3', [KEY_WINDOW], {stdio: ['ignore', 'pipe', 'inherit']});
    const messages = [];
    createInterface({input: proc.stdout}).on('line', (line) => messages.push(JSON.parse(line)));
    const {id} = await waitFor(() => messages.find((m) => m.ready), 30000, 'the typing window');
    const text = () => messages.filter((m) => 'text' in m).at(-1)?.text ?? '';
    return {proc, id, text};
}
